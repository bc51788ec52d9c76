// The limits of the fonts and revision files the system holds. Sizes,
// offsets and lengths are held as signed 32-bit numbers throughout, so a
// file must stay below 2 GiB and a table must still be a multiple of 4
// long once padded.
#pragma once

#include <cstdint>

namespace kanafix::otf {

// The largest font, revised font or revision file: 2^31 - 1 bytes.
constexpr uint64_t kLargestFile = 0x7FFFFFFF;

// The longest table: its padded length (a multiple of 4) must not exceed
// kLargestFile.
constexpr uint32_t kLongestTable = 0x7FFFFFFC;

// The largest revision file that is read: a revision of the family's
// largest font needs a small part of it. Larger files are refused unread.
constexpr uint64_t kLargestRevisionFile = uint64_t{64} << 20;

// The most zero bytes a revised font may hold after its last table's
// padded end (made as zero fill, not carried by the revision file).
constexpr uint32_t kLongestZeroTail = 64 * 1024;

// The most of a name table a parse can ever use: the 6-byte header and
// 65535 records of 12 bytes. The strings, at 16-bit offsets from a 16-bit
// storage offset with 16-bit lengths, end within 3 × 65535 bytes, which is
// less.
constexpr uint32_t kNameTableUsable = 6 + 12 * 65535;

}  // namespace kanafix::otf
