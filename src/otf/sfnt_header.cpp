/*
 * Reads the 12-byte offset table that opens a font and locates the 16-byte directory entries
 * behind it. DirectoryEntryAt checks only against the image size, not numTables, so callers must
 * bound the index themselves.
 */
#include "otf/sfnt_header.h"

#include "otf/bounds.h"
#include "otf/reader.h"

namespace kanafix::otf {

bool SfntHeader::Parse(std::span<const uint8_t> image) {
    Fault fault = Fault::None;
    return Parse(image, fault);
}

bool SfntHeader::Parse(std::span<const uint8_t> image, Fault& fault) {
    kind = kKindSfntHeader;
    Reader reader(image);
    uint32_t version = 0;
    // Values go into locals so that a refused image leaves the fields of an earlier parse in
    // place.
    uint16_t fields[4] = {};
    if (!reader.U32(version) || !reader.U16(fields[0]) || !reader.U16(fields[1]) || !reader.U16(fields[2]) ||
        !reader.U16(fields[3])) {
        fault = Fault::TooShort;
        return false;
    }
    if (version != kSignatureOtto) {
        fault = Fault::NotCff;
        return false;
    }
    flavour = 2;
    sfntVersion = version;
    numTables = fields[0];
    searchRange = fields[1];
    entrySelector = fields[2];
    rangeShift = fields[3];
    fault = Fault::None;
    return true;
}

std::span<const uint8_t> DirectoryEntryAt(std::span<const uint8_t> image, uint32_t index) {
    // Entry 3 starts at 12 + 16 × 3 = 60. The 64-bit product keeps a large index from wrapping to
    // a position inside the image.
    const uint64_t position = kOffsetTableSize + uint64_t{kDirectoryEntrySize} * index;
    if (!RangeFits(image.size(), position, kDirectoryEntrySize)) {
        return {};
    }
    return image.subspan(static_cast<size_t>(position), kDirectoryEntrySize);
}

}  // namespace kanafix::otf
