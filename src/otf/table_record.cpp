/*
 * Decodes one directory entry into host-order fields, then checks the claimed offset and length
 * against the image before pointing at the table's bytes, which the record borrows from the image.
 */
#include "otf/table_record.h"

#include <algorithm>
#include <cstring>

#include "otf/bounds.h"
#include "otf/limits.h"
#include "otf/sfnt_header.h"

namespace kanafix::otf {

bool TableRecord::Init(int32_t elementKind, std::span<const uint8_t> entry,
                       std::span<const uint8_t> image) {
    kind = elementKind;
    // Cleared first, so a reused record whose Init fails gives empty Bytes() instead of the
    // previous table's.
    data = nullptr;
    availableLength = 0;
    if (entry.size() < kDirectoryEntrySize) {
        return false;
    }
    ReadEntry(entry.data());
    return Place(image);
}

void TableRecord::ReadEntry(const uint8_t* entry) {
    std::memcpy(tag, entry, 4);
    MakeTagText(tagText, tag);
    checkSum = ReadU32(entry + 4);
    offset = ReadU32(entry + 8);
    length = ReadU32(entry + 12);
}

bool TableRecord::HasTag(const char* text) const {
    return std::strlen(text) == 4 && std::memcmp(tag, text, 4) == 0;
}

uint64_t TableRecord::EntryPosition() const {
    return kOffsetTableSize + uint64_t{kDirectoryEntrySize} * static_cast<uint32_t>(directorySlot);
}

bool TableRecord::Place(std::span<const uint8_t> image) {
    // The length limit also keeps the rounded-up length within int32_t.
    if (length > kLongestTable || !RangeFits(image.size(), offset, length)) {
        paddedLength = 0;
        return false;
    }
    // A 10-byte table ending the image pads to 12, but availableLength stays 10.
    paddedLength = RoundUp4(static_cast<int32_t>(length));
    data = image.data() + offset;
    // Only the padding of a table at the very end of the file can be missing.
    availableLength = static_cast<uint32_t>(
        std::min<uint64_t>(static_cast<uint32_t>(paddedLength), image.size() - offset));
    return true;
}

}  // namespace kanafix::otf
