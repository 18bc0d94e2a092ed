/*
 * Keeps one error handler for the whole program in a function-local static, which stays empty
 * until SetErrorHandler fills it.
 */
#include "ui/qt/handler_errors.h"

namespace handler_errors {
namespace {

ErrorHandler& CurrentHandler() {
    static ErrorHandler handler;
    return handler;
}

} // namespace

void SetErrorHandler(ErrorHandler handler) {
    CurrentHandler() = std::move(handler);
}

void Report(std::exception_ptr error) {
    if (!CurrentHandler())
        std::rethrow_exception(error);
    CurrentHandler()(error);
}

} // namespace handler_errors
