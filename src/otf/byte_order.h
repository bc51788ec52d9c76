// Big-endian field access, the OpenType table checksum and tag texts.
// Every multi-byte number in a font or revision file is big-endian; these
// helpers give the same values on hosts of either byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kanafix::otf {

// Copies `count` bytes (1 to 12) from source to destination so that a stored
// big-endian field becomes a host integer and back: reversed on a
// little-endian host, copied unchanged on a big-endian one. Source and
// destination may be the same bytes.
void SwapCopy(void* destination, const void* source, int count);

// Big-endian reads and writes built on SwapCopy. The caller guarantees that
// the bytes exist.
uint16_t ReadU16(const uint8_t* p);
uint32_t ReadU32(const uint8_t* p);
void WriteU16(uint8_t* p, uint16_t value);
void WriteU32(uint8_t* p, uint32_t value);

// The OpenType table checksum: the sum modulo 2^32 of the (length + 3) / 4
// big-endian words at start. The bytes up to the next multiple of 4 after
// `length` must be readable and enter the sum.
uint32_t TableChecksum(const uint8_t* start, uint32_t length);

// The OpenType checksum of `length` bytes at `start` raised to a multiple of
// 4, where only the first `available` bytes exist: the bytes past them count
// as zero and are never read. Every checksum of a table, a font or a padded
// byte run is this one sum.
uint32_t PaddedChecksum(const uint8_t* start, size_t available, uint64_t length);
// The same over bytes that are all there is: the padding after them is zero.
inline uint32_t PaddedChecksum(std::span<const uint8_t> bytes) {
    return PaddedChecksum(bytes.data(), bytes.size(), bytes.size());
}

// The sum modulo 2^32 of the whole big-endian words of `size` bytes; a final
// partial word is left out.
uint32_t WholeWordSum(const uint8_t* start, size_t size);

// The value of the final partial word of `size` bytes (the one to three
// bytes after the last whole word as its high-order bytes), 0 when `size` is
// a multiple of 4.
uint32_t FinalPartialWord(const uint8_t* start, size_t size);

// Smallest multiple of 4 not less than `length` (0 .. 2^31 - 4).
int32_t RoundUp4(int32_t length);

// A tag text: the tag's 4 bytes followed by a zero byte.
constexpr size_t kTagTextSize = 5;
void MakeTagText(char (&text)[kTagTextSize], const uint8_t* tag);
// Equal when both are equal as zero-terminated byte strings.
bool TagTextEquals(const char* a, const char* b);

}  // namespace kanafix::otf
