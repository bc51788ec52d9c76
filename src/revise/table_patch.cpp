#include "revise/table_patch.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

#include "otf/byte_order.h"
#include "otf/limits.h"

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

// The parts of a table already written, as disjoint ranges [begin, end)
// keyed by their begin; touching ranges are merged. The operations run last
// to first and each writes only the bytes no later operation wrote, so a byte
// is written once however many operations name it, and a range that is
// covered already costs a look-up.
class WrittenRanges {
public:
    // Calls `write(begin, end)` for every part of [begin, end) not written
    // yet, in ascending order, and then counts the whole range as written.
    template <typename Write>
    void Claim(uint64_t begin, uint64_t end, Write write) {
        if (begin >= end) {
            return;
        }
        auto next = ranges_.upper_bound(begin);
        if (next != ranges_.begin() && std::prev(next)->second >= begin) {
            --next;
        }
        uint64_t position = begin;  // everything before this is handled
        uint64_t mergedBegin = begin;
        uint64_t mergedEnd = end;
        while (next != ranges_.end() && next->first <= end) {
            if (next->first > position) {
                write(position, next->first);
            }
            position = std::max(position, next->second);
            mergedBegin = std::min(mergedBegin, next->first);
            mergedEnd = std::max(mergedEnd, next->second);
            next = ranges_.erase(next);
        }
        if (position < end) {
            write(position, end);
        }
        ranges_.emplace(mergedBegin, mergedEnd);
    }

    // Calls `gap(begin, end)` for every part of [0, end) never written.
    template <typename Gap>
    void ForEachGap(uint64_t end, Gap gap) const {
        uint64_t position = 0;
        for (const auto& [begin, rangeEnd] : ranges_) {
            if (begin >= end) {
                break;
            }
            if (begin > position) {
                gap(position, begin);
            }
            position = std::max(position, rangeEnd);
        }
        if (position < end) {
            gap(position, end);
        }
    }

private:
    std::map<uint64_t, uint64_t> ranges_;
};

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
    // Operations of length 0 were not kept, but their offsets obey the same rules.
    return revision.operations == nullptr ||
           (revision.operations->emptySourceReach <= installedLength &&
            revision.operations->emptyTargetReach <= newPadded);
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
        // Inserts run after copies and a later operation wins where targets
        // overlap: taken last to first, each operation writes only what no
        // operation after it writes.
        const std::span<uint8_t> table = target.first(length);
        WrittenRanges written;
        const auto& inserts = revision.inserts();
        for (auto insert = inserts.rbegin(); insert != inserts.rend(); ++insert) {
            const uint8_t* bytes = (*insert)->bytes.data();
            const uint64_t targetOffset = (*insert)->targetOffset;
            written.Claim(targetOffset, targetOffset + (*insert)->length, [&](uint64_t begin, uint64_t end) {
                WriteTableBytes(table, length, padding, begin, bytes + (begin - targetOffset), end - begin);
            });
        }
        const auto& copies = revision.copies();
        for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
            const uint8_t* source = installed.data + (*copy)->sourceOffset;
            const uint64_t targetOffset = (*copy)->targetOffset;
            written.Claim(targetOffset, targetOffset + (*copy)->length, [&](uint64_t begin, uint64_t end) {
                WriteTableBytes(table, length, padding, begin, source + (begin - targetOffset), end - begin);
            });
        }
        written.ForEachGap(length, [&](uint64_t begin, uint64_t end) {
            std::memset(table.data() + begin, 0, static_cast<size_t>(end - begin));
        });
        wholeWordSum = otf::WholeWordSum(table.data(), whole);
    }
    if (target.size() > length) {
        std::memset(target.data() + length, 0, target.size() - length);
    }
    return ChecksumWithPadding(target.data(), length, padding, wholeWordSum);
}

}  // namespace kanafix::revise
