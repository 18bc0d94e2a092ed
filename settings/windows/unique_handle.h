/*
 * Move-only holder for file and mutex handles; the destructor and move assignment both close
 * through Reset, so a handle has one owner at a time.
 */
#pragma once

#include <utility>
#include <windows.h>

// Owns one kernel handle (a file, as CreateFileW gives it) and closes it on every way out.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) noexcept : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // The source is emptied before Reset runs, so moving an object onto itself closes nothing
        // and keeps its handle.
        Reset(std::exchange(other.handle_, INVALID_HANDLE_VALUE));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    explicit operator bool() const noexcept {
        // Both values mean empty: CreateFileW fails with INVALID_HANDLE_VALUE, CreateMutexW with
        // null.
        return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr;
    }
    HANDLE Get() const noexcept { return handle_; }

    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) noexcept {
        if (*this)
            CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};
