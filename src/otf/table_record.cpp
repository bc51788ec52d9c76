#include "otf/table_record.h"

#include <algorithm>
#include <cstring>

#include "otf/bounds.h"
#include "otf/sfnt_header.h"

namespace kanafix::otf {
namespace {

// RoundUp4 is defined up to 2^31 - 4; longer tables cannot be held.
constexpr uint32_t kLongestTable = 0x7FFFFFFC;

}  // namespace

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
