// The copy and insert operations that rebuild one table of the revised font
// from the installed table. The engine starts from a zero-filled buffer,
// runs the copies (bytes of the installed table) and then the inserts (bytes
// carried in the revision file), so bytes that stay zero need no operation.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kanafix::revise {

struct DeltaCopy {
    uint32_t sourceOffset = 0;  // in the old table
    uint32_t length = 0;
    uint32_t targetOffset = 0;  // in the new table
};

// The data of an insert are the new table's bytes at targetOffset.
struct DeltaInsert {
    uint32_t targetOffset = 0;
    uint32_t length = 0;
};

struct TableDelta {
    // Both lists are in ascending target order; no two operations (of either
    // kind) write the same byte of the new table.
    std::vector<DeltaCopy> copies;
    std::vector<DeltaInsert> inserts;

    // Bytes of the patch block these operations make in a revision file.
    uint64_t EncodedSize() const;
};

// Bytes a copy operation takes in a patch block, and the header of an insert.
constexpr uint32_t kCopyCost = 12;
constexpr uint32_t kInsertHeaderCost = 8;

// Finds the operations that turn `oldTable` into `newTable`: runs of the old
// table found in the new one (in any order, at any distance) become copies
// when they pay for their 12 bytes; the rest of the new table becomes
// inserts, leaving out runs of zero bytes where that makes the block
// smaller. Both tables must be shorter than 2^32 bytes.
TableDelta FindTableDelta(std::span<const uint8_t> oldTable, std::span<const uint8_t> newTable);

}  // namespace kanafix::revise
