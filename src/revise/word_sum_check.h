// The check a written font file must pass when it is read back: the sum of
// its whole big-endian 32-bit words equals the sum of the image written.
#pragma once

#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace kanafix::revise {

class WordSumCheck : public platform::ReadBackCheck {
public:
    explicit WordSumCheck(uint32_t expected) : expected_(expected) {}

    // Pieces come in order; all but the last hold whole words only.
    void Add(std::span<const uint8_t> piece) override;
    bool Passed() const override { return sum_ == expected_; }

private:
    uint32_t expected_;
    uint32_t sum_ = 0;
};

}  // namespace kanafix::revise
