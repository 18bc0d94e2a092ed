#pragma once

#include <exception>
#include <string>
#include <utility>

// Root of the program's own errors. Anything derived from it that escapes an event
// handler is shown to the user in the error box (see app/common/error_message.h); everything
// else is a bug.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};
