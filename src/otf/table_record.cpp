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
    data = nullptr;
    availableLength = 0;
    if (entry.size() < kDirectoryEntrySize) {
        return false;
    }
    std::memcpy(tag, entry.data(), 4);
    MakeTagText(tagText, tag);
    checkSum = ReadU32(entry.data() + 4);
    offset = ReadU32(entry.data() + 8);
    length = ReadU32(entry.data() + 12);
    return Place(image);
}

bool TableRecord::Init(int32_t elementKind, const TableEntry& entry, std::span<const uint8_t> image) {
    kind = elementKind;
    data = nullptr;
    availableLength = 0;
    std::memcpy(tag, entry.tag, 4);
    MakeTagText(tagText, tag);
    checkSum = entry.checkSum;
    offset = entry.offset;
    length = entry.length;
    directorySlot = static_cast<int32_t>(entry.slot);
    return Place(image);
}

bool TableRecord::Place(std::span<const uint8_t> image) {
    if (length > kLongestTable || !RangeFits(image.size(), offset, length)) {
        paddedLength = 0;
        return false;
    }
    paddedLength = RoundUp4(static_cast<int32_t>(length));
    data = image.data() + offset;
    // Only the padding of a table at the very end of the file can be missing.
    availableLength = static_cast<uint32_t>(
        std::min<uint64_t>(static_cast<uint32_t>(paddedLength), image.size() - offset));
    return true;
}

}  // namespace kanafix::otf
