// The read-back check of a file that must hold exactly the bytes written
// (kept copies, their record, a copy put back).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace kanafix::platform {

// Passes when the pieces read back are `expected`, in order and whole.
class SameBytesCheck : public ReadBackCheck {
public:
    explicit SameBytesCheck(std::span<const uint8_t> expected) : expected_(expected) {}
    void Add(std::span<const uint8_t> piece) override {
        same_ = same_ && piece.size() <= expected_.size() - done_ &&
                std::equal(piece.begin(), piece.end(), expected_.begin() + static_cast<std::ptrdiff_t>(done_));
        done_ += piece.size();
    }
    bool Passed() const override { return same_ && done_ == expected_.size(); }

private:
    std::span<const uint8_t> expected_;
    size_t done_ = 0;
    bool same_ = true;
};

}  // namespace kanafix::platform
