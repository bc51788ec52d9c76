/*
 * Turns revision plans into one byte vector, front to back. A first loop checks the inserts and
 * adds up the size, a second writes the records, a third the patch blocks. The records name patch
 * offsets before the blocks exist, so EncodedSize() must equal exactly what the last loop appends
 * for that delta.
 */
#include "revise/revision_writer.h"

#include <cstring>

#include "otf/bounds.h"
#include "otf/byte_order.h"
#include "otf/limits.h"
#include "revise/revision_file.h"

namespace kanafix::revise {
namespace {


// Takes the pointer after growing the vector, since the resize may move its buffer.
void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
    out.resize(out.size() + 4);
    otf::WriteU32(out.data() + out.size() - 4, value);
}

}  // namespace

bool WriteRevisionFile(const RevisionHeaderFields& header,
                       const std::vector<RevisionTablePlan>& tables, std::vector<uint8_t>& out) {
    out.clear();
    // The table count is stored in one byte, and a longer name would overrun its field in the copy
    // below.
    if (header.fontName.size() > kFontNameSize || tables.size() > 255) {
        return false;
    }
    uint64_t size = kRevisionHeaderSize + kRevisionRecordSize * tables.size();
    for (const RevisionTablePlan& table : tables) {
        if (!table.patched) {
            continue;
        }
        for (const DeltaInsert& insert : table.delta.inserts) {
            if (!otf::RangeFits(table.newTable.size(), insert.targetOffset, insert.length)) {
                return false;
            }
        }
        size += table.delta.EncodedSize();
    }
    // Summed in 64 bits and bounded here, so the later casts of patch offsets to 32 bits lose
    // nothing.
    if (size > otf::kLargestFile) {
        return false;
    }
    out.reserve(size);

    out.insert(out.end(), kRevisionMagic, kRevisionMagic + 4);
    // Zero fill pads a short name; one of 32 bytes has no terminator.
    out.resize(out.size() + kFontNameSize, 0);
    std::memcpy(out.data() + 4, header.fontName.data(), header.fontName.size());
    AppendU32(out, header.versionLimit);
    AppendU32(out, header.newFontLength);
    out.push_back(static_cast<uint8_t>(tables.size()));
    out.resize(out.size() + 8, 0);  // reserved

    // Records first, with the patch offsets worked out in advance.
    uint64_t patchOffset = kRevisionHeaderSize + kRevisionRecordSize * tables.size();
    for (const RevisionTablePlan& table : tables) {
        out.insert(out.end(), table.tag, table.tag + 4);
        out.push_back(table.directorySlot);
        out.push_back(table.offsetRank);
        // With two tables the first patch block starts at 53 + 2 * 18 = 89. An unpatched table
        // stores 0 and does not advance the offset.
        AppendU32(out, table.patched ? static_cast<uint32_t>(patchOffset) : 0);
        AppendU32(out, table.newLength);
        AppendU32(out, table.newOffset);
        if (table.patched) {
            patchOffset += table.delta.EncodedSize();
        }
    }

    for (const RevisionTablePlan& table : tables) {
        if (!table.patched) {
            continue;
        }
        // Both counts are written even when zero.
        AppendU32(out, static_cast<uint32_t>(table.delta.copies.size()));
        for (const DeltaCopy& copy : table.delta.copies) {
            AppendU32(out, copy.sourceOffset);
            AppendU32(out, copy.length);
            AppendU32(out, copy.targetOffset);
        }
        AppendU32(out, static_cast<uint32_t>(table.delta.inserts.size()));
        for (const DeltaInsert& insert : table.delta.inserts) {
            AppendU32(out, insert.targetOffset);
            AppendU32(out, insert.length);
            // In range because the first loop checked every insert of a patched table.
            const uint8_t* data = table.newTable.data() + insert.targetOffset;
            out.insert(out.end(), data, data + insert.length);
        }
    }
    return true;
}

}  // namespace kanafix::revise
