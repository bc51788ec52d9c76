// Rebuilding one table of the revised font from its revision record.
#include <algorithm>
#include <cstring>

#include "otf/table_record.h"
#include "revise/revision_file.h"

namespace kanafix::otf {
namespace {

// RoundUp4 holds lengths up to 2^31 - 4; a new length from 2^31 - 3 on
// cannot be padded and is refused.
constexpr uint32_t kLongestNewTable = 0x7FFFFFFC;

// Every operation must stay inside its source and target before anything is
// written. Ranges are computed in 64 bits.
bool OperationsFit(const revise::RevisionTableRecord& revision, uint64_t installedLength,
                   uint64_t newPaddedLength) {
    for (const auto& copy : revision.copies()) {
        if (uint64_t{copy->sourceOffset} + copy->length > installedLength ||
            uint64_t{copy->targetOffset} + copy->length > newPaddedLength) {
            return false;
        }
    }
    for (const auto& insert : revision.inserts()) {
        if (uint64_t{insert->targetOffset} + insert->length > newPaddedLength ||
            insert->bytes.size() < insert->length) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool TableRecord::ApplyRevision(const revise::RevisionTableRecord& revision) {
    // A second run starts afresh: the result of the first is released.
    std::vector<uint8_t>().swap(newBytes);
    std::memset(newTag, 0, sizeof newTag);
    newCheckSum = 0;
    newOffset = 0;
    newLength = 0;

    directorySlot = revision.directorySlot;
    offsetRank = revision.offsetRank;
    if (revision.newLength > kLongestNewTable || length > kLongestNewTable) {
        return false;
    }
    const int32_t revisedPadded = RoundUp4(static_cast<int32_t>(revision.newLength));

    if (revision.hasPatch == 0) {
        // The installed table is carried over with the bytes after it up to
        // the next multiple of 4; padding missing at the end of the file
        // stays zero.
        paddedLength = RoundUp4(static_cast<int32_t>(length));
        if (data == nullptr && length > 0) {
            return false;
        }
        // The record's own length plays no part here: sizing the buffer by
        // it would let a revision file ask for gigabytes for a table it
        // leaves unchanged.
        newBytes.assign(static_cast<size_t>(paddedLength) + 1, 0);
        const size_t carried = std::min<size_t>(availableLength, static_cast<size_t>(paddedLength));
        if (carried > 0) {
            std::memcpy(newBytes.data(), data, carried);
        }
        newLength = length;
    } else {
        paddedLength = revisedPadded;
        if (!OperationsFit(revision, data != nullptr ? length : 0, static_cast<uint32_t>(paddedLength))) {
            return false;
        }
        newBytes.assign(static_cast<size_t>(paddedLength) + 1, 0);
        // Copies first, then inserts, each in file order: where targets
        // overlap the later operation wins, so an insert beats any copy.
        for (const auto& copy : revision.copies()) {
            if (copy->length > 0) {
                std::memcpy(newBytes.data() + copy->targetOffset, data + copy->sourceOffset, copy->length);
            }
        }
        for (const auto& insert : revision.inserts()) {
            if (insert->length > 0) {
                std::memcpy(newBytes.data() + insert->targetOffset, insert->bytes.data(), insert->length);
            }
        }
        newLength = revision.newLength;
    }

    std::memcpy(newTag, tag, sizeof newTag);
    newOffset = revision.newOffset;
    newCheckSum = TableChecksum(newBytes.data(), static_cast<uint32_t>(paddedLength));
    return true;
}

}  // namespace kanafix::otf
