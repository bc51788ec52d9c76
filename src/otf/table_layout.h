// The placement rule every sfnt file keeps: each table starts on a 4-byte
// boundary and no two tables, nor a table and the offset table with the
// directory, share a byte. The checksums rest on it: a table's checksum
// covers its bytes up to the next multiple of 4, and checkSumAdjustment
// enters the file's word sum as one whole word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kanafix::otf {

// Where one table lies in a font file.
struct TableExtent {
    uint32_t offset = 0;
    uint32_t length = 0;
};

// The index of a table of `tables` that breaks the rule (off a 4-byte
// boundary, over the first `headerSize` bytes or over another table), or
// tables.size() when all keep it. Empty tables hold no bytes and are passed
// over.
size_t FirstMisplacedTable(std::span<const TableExtent> tables, uint64_t headerSize);

}  // namespace kanafix::otf
