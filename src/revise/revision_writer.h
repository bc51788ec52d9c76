// Lays out a revision file: the header, one table record per table of the
// revised font, and the patch block of every changed table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "revise/table_delta.h"

namespace kanafix::revise {

struct RevisionHeaderFields {
    std::string fontName;  // 1 to 32 bytes
    uint32_t versionLimit = 0;
    uint32_t newFontLength = 0;
};

struct RevisionTablePlan {
    uint8_t tag[4] = {};
    uint8_t directorySlot = 0;
    uint8_t offsetRank = 0;
    uint32_t newLength = 0;
    uint32_t newOffset = 0;
    // Without a patch the engine carries the installed table as it is.
    bool patched = false;
    TableDelta delta;
    // The new table's bytes, from which the inserts take their data.
    std::span<const uint8_t> newTable;
};

// The bytes of the revision file, patch blocks in the order of the plans.
// False (and `out` empty) when the plans cannot be written: a name longer
// than 32 bytes, more than 255 tables, an insert outside its new table, or a
// file of 2^31 bytes or more, which no reader accepts.
bool WriteRevisionFile(const RevisionHeaderFields& header,
                       const std::vector<RevisionTablePlan>& tables, std::vector<uint8_t>& out);

}  // namespace kanafix::revise
