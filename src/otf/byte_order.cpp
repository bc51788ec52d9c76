/*
 * Moves big-endian fields to and from host integers and sums bytes as big-endian words. Field
 * access goes through SwapCopy, which depends on the host's byte order, while the sums build words
 * by shifts and do not. Both checksum entry points end in PaddedChecksum, which adds the whole
 * words and the zero-filled last one.
 */
#include "otf/byte_order.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kanafix::otf {
namespace {

constexpr int kSwapLimit = 12;

// One big-endian word; the shifts give the stored number on any host.
inline uint32_t BigEndianWord(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

}  // namespace

void SwapCopy(void* destination, const void* source, int count) {
    // A count out of range leaves the destination untouched; the limit also keeps both local
    // buffers from overrunning.
    if (count < 1 || count > kSwapLimit) {
        return;
    }
    // The whole source is read before anything is written, so source and
    // destination may overlap or be the same bytes.
    uint8_t read[kSwapLimit];
    std::memcpy(read, source, static_cast<size_t>(count));
    if constexpr (std::endian::native == std::endian::big) {
        std::memcpy(destination, read, static_cast<size_t>(count));
    } else {
        uint8_t reversed[kSwapLimit];
        for (int i = 0; i < count; ++i) {
            // On a little-endian host the bytes 12 34 become 34 12 in memory, which reads as
            // 0x1234.
            reversed[i] = read[count - 1 - i];
        }
        std::memcpy(destination, reversed, static_cast<size_t>(count));
    }
}

uint16_t ReadU16(const uint8_t* p) {
    uint16_t value = 0;
    SwapCopy(&value, p, 2);
    return value;
}

uint32_t ReadU32(const uint8_t* p) {
    uint32_t value = 0;
    SwapCopy(&value, p, 4);
    return value;
}

void WriteU16(uint8_t* p, uint16_t value) {
    SwapCopy(p, &value, 2);
}

void WriteU32(uint8_t* p, uint32_t value) {
    SwapCopy(p, &value, 4);
}

uint32_t TableChecksum(const uint8_t* start, uint32_t length) {
    // The padding is readable here; counted in 64 bits so a length near 2^32
    // cannot wrap.
    const uint64_t padded = (uint64_t{length} + 3) / 4 * 4;
    return PaddedChecksum(start, static_cast<size_t>(padded), length);
}

uint32_t PaddedChecksum(const uint8_t* start, size_t available, uint64_t length) {
    const uint64_t padded = (length + 3) / 4 * 4;
    // For length 10 with 11 bytes available, padded is 12 and present 11: two whole words plus a
    // final word of three bytes and a zero.
    const auto present = static_cast<size_t>(std::min<uint64_t>(available, padded));
    return WholeWordSum(start, present) + FinalPartialWord(start, present);
}

uint32_t WholeWordSum(const uint8_t* start, size_t size) {
    const size_t words = size / 4;
    uint32_t sum = 0;
    for (size_t i = 0; i < words; ++i) {
        // Unsigned addition wraps, which gives the sum modulo 2^32.
        sum += BigEndianWord(start + 4 * i);
    }
    return sum;
}

uint32_t FinalPartialWord(const uint8_t* start, size_t size) {
    const size_t whole = size / 4 * 4;
    if (whole == size) {
        return 0;
    }
    // The zero fill supplies the missing low-order bytes: a tail of AB CD counts as 0xABCD0000.
    uint8_t last[4] = {};
    std::memcpy(last, start + whole, size - whole);
    return BigEndianWord(last);
}

int32_t RoundUp4(int32_t length) {
    // Adding 3 and clearing the low two bits turns 5 into 8 and leaves 8 as it is.
    return static_cast<int32_t>((static_cast<uint32_t>(length) + 3u) & ~3u);
}

void MakeTagText(char (&text)[kTagTextSize], const uint8_t* tag) {
    std::memcpy(text, tag, 4);
    text[4] = '\0';
}

bool TagTextEquals(const char* a, const char* b) {
    // The comparison stops at the first zero byte, so tag bytes after one are ignored.
    return std::strcmp(a, b) == 0;
}

}  // namespace kanafix::otf
