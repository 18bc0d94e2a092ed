/*
 * Holds a descriptor, with any negative value meaning none; moving one out leaves -1 behind, so
 * two objects never close it.
 */
#pragma once

#include <unistd.h>
#include <utility>

// Owns one file descriptor and closes it on every way out.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        // The exchange empties `other` before Reset runs, so a self-move closes nothing and stores
        // the descriptor back.
        Reset(std::exchange(other.fd_, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    explicit operator bool() const noexcept { return fd_ >= 0; }
    int Get() const noexcept { return fd_; }

    void Reset(int fd = -1) noexcept {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};
