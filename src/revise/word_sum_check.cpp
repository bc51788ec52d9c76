/*
 * Sums a read-back file piece by piece in wrapping 32-bit arithmetic.
 */
#include "revise/word_sum_check.h"

#include "otf/byte_order.h"

namespace kanafix::revise {

void WordSumCheck::Add(std::span<const uint8_t> piece) {
    sum_ += otf::WholeWordSum(piece.data(), piece.size());
}

}  // namespace kanafix::revise
