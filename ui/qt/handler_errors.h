#pragma once

#include "ui/common/handler_run.h"

#include <exception>
#include <functional>
#include <utility>

// Errors that escape the window's event handlers. Qt cannot carry an exception back
// through its signal and event delivery, so each handler catches whatever escapes it and
// hands it to the application's common error handler, and the program goes on with the
// state the handler had reached.
namespace handler_errors {

using ErrorHandler = std::function<void(std::exception_ptr)>;

// Installs the application's common error handler.
void SetErrorHandler(ErrorHandler handler);

// Passes `error` to the common error handler; without one, rethrows it.
void Report(std::exception_ptr error);

// Runs `handler`, reporting whatever escapes it once it has ended.
template <class Handler> void Run(Handler&& handler) {
    handler_run::RunReporting(std::forward<Handler>(handler), Report);
}

} // namespace handler_errors
