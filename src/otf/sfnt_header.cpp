#include "otf/sfnt_header.h"

#include "otf/bounds.h"
#include "otf/byte_order.h"

namespace kanafix::otf {

bool SfntHeader::Parse(std::span<const uint8_t> image) {
    kind = kKindSfntHeader;
    if (image.size() < kOffsetTableSize) {
        return false;
    }
    const uint8_t* p = image.data();
    if (ReadU32(p) != kSignatureOtto) {
        return false;
    }
    flavour = 2;
    sfntVersion = ReadU32(p);
    numTables = ReadU16(p + 4);
    searchRange = ReadU16(p + 6);
    entrySelector = ReadU16(p + 8);
    rangeShift = ReadU16(p + 10);
    return true;
}

std::span<const uint8_t> DirectoryEntryAt(std::span<const uint8_t> image, uint32_t index) {
    const uint64_t position = kOffsetTableSize + uint64_t{kDirectoryEntrySize} * index;
    if (!RangeFits(image.size(), position, kDirectoryEntrySize)) {
        return {};
    }
    return image.subspan(static_cast<size_t>(position), kDirectoryEntrySize);
}

}  // namespace kanafix::otf
