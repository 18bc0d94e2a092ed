#pragma once

#include <exception>
#include <string>
#include <utility>

// Root of the program's own errors. Anything derived from it that escapes an event
// handler is shown to the user in the error box; everything else is a bug.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

// The silent abort: the application's error handler drops it without a word.
class EAbort : public Exception {
public:
    using Exception::Exception;
};
