// One parsed view of a font held in memory: the offset table (SfntHeader)
// and one TableRecord per directory entry, validated once, then each
// table's bytes by tag. The view
// borrows the bytes; they must outlive it.
//
// Parsing checks what every reader of a font relies on: the size, the
// 'OTTO' signature, the directory inside the file, and every table inside
// the file (and short enough to pad). The stricter placement rule (tags of
// printable characters, tables on 4-byte boundaries and apart) is a
// separate check, for fonts the system makes rather than reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "otf/fault.h"
#include "otf/sfnt_header.h"
#include "otf/table_record.h"

namespace kanafix::otf {

class FontView {
public:
    // Size of the offset table and a directory of `numTables` entries.
    static uint64_t HeaderSize(uint32_t numTables);
    // Parses a whole font image. False with the reason in fault(); the
    // entries before a failing one stay readable through Records().
    bool Parse(std::span<const uint8_t> image);
    // Parses from the start of a file only: `start` holds at least the
    // offset table and the directory, and every table is checked against
    // `fileSize`. Table bytes are then not available (Table gives none).
    bool ParseDirectory(std::span<const uint8_t> start, uint64_t fileSize);

    bool Ok() const { return fault_ == Fault::None && parsed_; }
    Fault fault() const { return fault_; }
    // For TablePastEnd, BadTag, Misaligned and Overlap: the directory
    // entry concerned (its tag, even when it lies outside the file).
    const TableRecord& faultEntry() const { return faultEntry_; }

    const SfntHeader& header() const { return header_; }
    uint64_t fileSize() const { return fileSize_; }
    // The entries in directory order (after a failed parse: those before the
    // failing one).
    std::span<const TableRecord> Records() const { return records_; }
    // The first entry with the tag, or null.
    const TableRecord* Find(const char* tagText) const;
    const TableRecord* Find(const uint8_t* tag) const;

    // The table's `length` bytes; empty for a view parsed from the start only.
    std::span<const uint8_t> Table(const TableRecord& entry) const;
    // The table's bytes with as much of its padding as the file holds (only
    // the padding of a table at the very end of the file can be missing).
    std::span<const uint8_t> TableWithPadding(const TableRecord& entry) const;
    // The bytes of the first table with the tag; empty when there is none.
    std::span<const uint8_t> Find(const char* tagText, const TableRecord** entry) const;

    // The placement rule of fonts the system makes: every tag of printable
    // characters, every non-empty table on a 4-byte boundary and apart from
    // the directory and the other tables. Fault::None when all keep it, else
    // the fault and faultEntry() of the first (by directory order for tags
    // and boundaries, by offset for overlaps).
    Fault CheckLayout();

private:
    bool ParseFrom(std::span<const uint8_t> start, uint64_t fileSize);
    bool Refuse(Fault fault);

    std::span<const uint8_t> image_;  // empty for a view of the start only
    uint64_t fileSize_ = 0;
    SfntHeader header_;
    std::vector<TableRecord> records_;
    Fault fault_ = Fault::None;
    TableRecord faultEntry_;
    bool parsed_ = false;
};

}  // namespace kanafix::otf
