#pragma once

#include <exception>
#include <utility>

// How both windows run their event handlers: whatever escapes a handler is caught and
// handed on to be reported, and the program goes on with the state the handler had reached.
namespace handler_run {

// Runs `handler`, then hands whatever escaped it to `report`. The report comes after the
// catch has ended: the error box that shows it runs an event loop of its own, which must not
// run inside a catch. True where the handler ended normally.
template <class Handler, class Report> bool RunReporting(Handler&& handler, Report&& report) {
    std::exception_ptr error;
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (...) {
        error = std::current_exception();
    }
    std::forward<Report>(report)(error);
    return false;
}

} // namespace handler_run
