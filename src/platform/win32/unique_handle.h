// Owners of Win32 handles: a kernel handle closed with CloseHandle, a find
// handle closed with FindClose.
#pragma once

#include "platform/win32/windows_api.h"

#include <utility>

namespace kanafix::platform::win32 {

// Ties a handle's life to a scope, with one owner class for each way of closing. The kernel
// handle's owner can pass it on by move, which leaves the source empty, or close it early to learn
// the result. The find handle's owner does neither and keeps its handle until destruction.
class UniqueHandle {
public:
    UniqueHandle() = default;
    // Some Win32 calls report failure as null, others as INVALID_HANDLE_VALUE; storing one value
    // for both lets Valid make a single test.
    explicit UniqueHandle(HANDLE handle) : handle_(handle == nullptr ? INVALID_HANDLE_VALUE : handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    // Closes now; false when the close failed (a late write error).
    bool Close() {
        if (!Valid()) {
            return true;
        }
        // The member is emptied before the result is known, so even after a failed close the
        // destructor does not close the handle again.
        const bool closed = ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
        return closed;
    }
    void Reset() { Close(); }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

class UniqueFindHandle {
public:
    explicit UniqueFindHandle(HANDLE handle) : handle_(handle) {}
    ~UniqueFindHandle() {
        if (Valid()) {
            ::FindClose(handle_);
        }
    }
    UniqueFindHandle(const UniqueFindHandle&) = delete;
    UniqueFindHandle& operator=(const UniqueFindHandle&) = delete;

    // The constructor stores the handle as given, so both empty values are tested here.
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace kanafix::platform::win32
