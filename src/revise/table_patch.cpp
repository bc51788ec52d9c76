#include "revise/table_patch.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "otf/byte_order.h"
#include "otf/limits.h"
#include "otf/table_layout.h"

namespace kanafix::revise {
namespace {

// Copies in pieces that stay in the cache while they are summed.
constexpr size_t kSumPiece = 64 * 1024;

uint64_t Padded(uint64_t length) {
    return (length + 3) / 4 * 4;
}

// Copies `size` bytes (a multiple of 4) and returns the sum of their words.
uint32_t CopyAndSumWords(uint8_t* target, const uint8_t* source, size_t size) {
    uint32_t sum = 0;
    for (size_t done = 0; done < size; done += kSumPiece) {
        const size_t piece = std::min(kSumPiece, size - done);
        std::memcpy(target + done, source + done, piece);
        sum += otf::WholeWordSum(target + done, piece);
    }
    return sum;
}

// Clears the bytes of `table` that none of the operations' target ranges
// covers.
void ClearUnwritten(const RevisionTableRecord& revision, std::span<uint8_t> table) {
    std::vector<otf::TableExtent> written;
    written.reserve(revision.copies().size() + revision.inserts().size());
    for (const auto& copy : revision.copies()) {
        written.push_back({copy->targetOffset, copy->length});
    }
    for (const auto& insert : revision.inserts()) {
        written.push_back({insert->targetOffset, insert->length});
    }
    std::sort(written.begin(), written.end(),
              [](const otf::TableExtent& a, const otf::TableExtent& b) { return a.offset < b.offset; });
    uint64_t cleared = 0;  // everything before this is written or cleared
    for (const otf::TableExtent& range : written) {
        const uint64_t start = std::min<uint64_t>(range.offset, table.size());
        if (start > cleared) {
            std::memset(table.data() + cleared, 0, static_cast<size_t>(start - cleared));
        }
        cleared = std::max<uint64_t>(cleared, std::min<uint64_t>(uint64_t{range.offset} + range.length,
                                                                 table.size()));
    }
    if (cleared < table.size()) {
        std::memset(table.data() + cleared, 0, static_cast<size_t>(table.size() - cleared));
    }
}

// Writes `bytes` at `offset` of a table whose first `length` bytes lie in
// the image (`table`) and whose padding is kept aside in `padding`.
void WriteTableBytes(std::span<uint8_t> table, uint32_t length, uint8_t (&padding)[4], uint64_t offset,
                     const uint8_t* bytes, uint64_t size) {
    const uint64_t inTable = offset < length ? std::min<uint64_t>(size, length - offset) : 0;
    if (inTable > 0) {
        std::memcpy(table.data() + offset, bytes, static_cast<size_t>(inTable));
    }
    for (uint64_t i = inTable; i < size; ++i) {
        padding[offset + i - length] = bytes[i];
    }
}

// The checksum of a table whose first `length` bytes are `bytes` and whose
// final word is completed by `padding` (the bytes from the last whole word
// on, as the rebuilding gives them).
uint32_t ChecksumWithPadding(const uint8_t* bytes, uint32_t length, const uint8_t (&padding)[4],
                             uint32_t wholeWordSum) {
    const uint32_t whole = length / 4 * 4;
    if (whole == length) {
        return wholeWordSum;
    }
    uint8_t last[4] = {};
    std::memcpy(last, bytes + whole, length - whole);
    for (uint32_t i = length; i < whole + 4; ++i) {
        last[i - whole] = padding[i - length];
    }
    return wholeWordSum + otf::ReadU32(last);
}

}  // namespace

uint32_t RebuiltLength(const otf::TableRecord& installed, const RevisionTableRecord& revision) {
    return revision.hasPatch == 0 ? installed.length : revision.newLength;
}

bool RebuildFits(const otf::TableRecord& installed, const RevisionTableRecord& revision) {
    if (installed.length > otf::kLongestTable || (installed.data == nullptr && installed.length > 0)) {
        return false;
    }
    if (revision.hasPatch == 0) {
        return true;
    }
    if (revision.newLength > otf::kLongestTable) {
        return false;
    }
    const uint64_t installedLength = installed.length;
    const uint64_t newPadded = Padded(revision.newLength);
    for (const auto& copy : revision.copies()) {
        if (uint64_t{copy->sourceOffset} + copy->length > installedLength ||
            uint64_t{copy->targetOffset} + copy->length > newPadded) {
            return false;
        }
    }
    for (const auto& insert : revision.inserts()) {
        if (uint64_t{insert->targetOffset} + insert->length > newPadded ||
            insert->bytes.size() < insert->length) {
            return false;
        }
    }
    return true;
}

uint32_t RebuildTable(const otf::TableRecord& installed, const RevisionTableRecord& revision,
                      std::span<uint8_t> target) {
    const uint32_t length = RebuiltLength(installed, revision);
    const uint32_t whole = length / 4 * 4;
    uint8_t padding[4] = {};  // the padding as the rebuilding gives it
    uint32_t wholeWordSum = 0;
    if (revision.hasPatch == 0) {
        // The installed bytes go straight into the image; the installed
        // file's own padding bytes count in the checksum but are not carried.
        wholeWordSum = CopyAndSumWords(target.data(), installed.data, whole);
        if (length > whole) {
            std::memcpy(target.data() + whole, installed.data + whole, length - whole);
        }
        for (uint32_t i = length; i < installed.availableLength && i < whole + 4; ++i) {
            padding[i - length] = installed.data[i];
        }
    } else {
        const std::span<uint8_t> table = target.first(length);
        ClearUnwritten(revision, table);
        for (const auto& copy : revision.copies()) {
            WriteTableBytes(table, length, padding, copy->targetOffset, installed.data + copy->sourceOffset,
                            copy->length);
        }
        for (const auto& insert : revision.inserts()) {
            WriteTableBytes(table, length, padding, insert->targetOffset, insert->bytes.data(),
                            insert->length);
        }
        wholeWordSum = otf::WholeWordSum(table.data(), whole);
    }
    if (target.size() > length) {
        std::memset(target.data() + length, 0, target.size() - length);
    }
    return ChecksumWithPadding(target.data(), length, padding, wholeWordSum);
}

}  // namespace kanafix::revise
