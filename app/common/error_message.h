#pragma once

#include "settings/exception.h"

#include <exception>
#include <optional>
#include <string>

// The silent abort: the application's error handler drops it without a word.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

// What the error box says, by the same rules on every platform.
namespace error_message {

// What the box says about `error`: the message of a std::exception (our Exception family
// included), the empty text for anything else thrown, nothing for a silent abort (EAbort).
std::optional<std::string> MessageToShow(std::exception_ptr error);

// The message as the box shows it: a "." is added where the message is not empty and its
// last byte, read as unsigned, lies above "." itself (0x2E). So a message that ends in a
// letter, a digit, "?" or ":" gains one, and one that ends in ".", "!", ")" or a space
// does not.
std::string WithFinalPeriod(std::string message);

} // namespace error_message
