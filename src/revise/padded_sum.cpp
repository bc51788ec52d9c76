/*
 * Sums the words that exist, then adds the zero-filled last one.
 */
#include "revise/padded_sum.h"

#include <algorithm>
#include <cstring>

#include "otf/byte_order.h"

namespace kanafix::revise {

uint32_t PaddedChecksum(const uint8_t* start, size_t available, uint64_t length) {
    const uint64_t padded = (length + 3) / 4 * 4;
    // Length 10 with 11 bytes available gives padded 12 and present 11: the byte after the run
    // counts as stored, only the twelfth as zero.
    const auto present = static_cast<size_t>(std::min<uint64_t>(available, padded));
    return otf::WholeWordSum(start, present) + FinalPartialWord(start, present);
}

uint32_t FinalPartialWord(const uint8_t* start, size_t size) {
    const size_t whole = size / 4 * 4;
    if (whole == size) {
        return 0;
    }
    uint8_t last[4] = {};
    std::memcpy(last, start + whole, size - whole);
    return otf::ReadU32(last);
}

}  // namespace kanafix::revise
