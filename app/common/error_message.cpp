/*
 * Turns a thrown error into the text of an error box, choosing it by the error's type.
 */
#include "app/common/error_message.h"

namespace error_message {

std::optional<std::string> MessageToShow(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        // This clause stands before the std::exception one, which would otherwise take the abort
        // and show it.
        return std::nullopt;
    } catch (const std::exception& other) {
        return std::string(other.what());
    } catch (...) {
        return std::string();
    }
}

std::string WithFinalPeriod(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message.push_back('.');
    return message;
}

} // namespace error_message
