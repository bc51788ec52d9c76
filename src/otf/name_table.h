// The name table, its records, and the table record that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "otf/name_view.h"
#include "otf/table_record.h"

namespace kanafix::otf {

constexpr size_t kNameTextSize = 260;     // bytes a record keeps of its string
constexpr size_t kFifthTextLimit = 255;   // longest usable fifth-record text
constexpr size_t kSerialSize = 255;       // bytes of a record 13 buffer

class NameRecord : public FontElement {
public:
    uint16_t platformID = 0;
    uint16_t encodingID = 0;
    uint16_t languageID = 0;
    uint16_t nameID = 0;
    uint16_t length = 0;
    uint16_t offset = 0;
    // The string exactly as stored, zero-filled after `length` bytes; a
    // longer string keeps its first 260 bytes.
    uint8_t text[kNameTextSize] = {};

    // Reads the 12-byte record at `position` of `table` and its string. False
    // when the record or its string runs past the table.
    bool Parse(std::span<const uint8_t> table, size_t position, uint16_t storage);
    // Takes a record of a parsed name table and its string.
    void Fill(const NameView& view, const NameEntry& record);

private:
    // The record's fields and its string (empty when outside the table).
    void Take(const NameEntry& record, std::span<const uint8_t> string);
};

class NameTable : public TableRecord {
public:
    uint16_t format = 0;
    uint16_t count = 0;
    uint16_t stringOffset = 0;
    std::vector<std::unique_ptr<NameRecord>> records;

    // False when the header, a record or a string runs past the table.
    bool Parse(std::span<const uint8_t> table);
    // The same from a table already parsed.
    bool Fill(const NameView& view);
};

class NameTableRecord : public TableRecord {
public:
    NameTable nameTable;

    // Parses a private zero-filled copy of the table's padded extent (after
    // Init). False when the name table does not fit its own length.
    bool Load(std::span<const uint8_t> image);

    // The fifth record's text up to its first zero byte, with its zero, into
    // `out` (at least 256 bytes). False with fewer than five records, for an
    // empty text, or for a text of 256 bytes or more.
    bool GetFifthRecordText(char* out) const;

    // Copies the first (1,0,0,13) string into outMac and the first
    // (3,1,0x409,13) string into outWin, each exactly `length` bytes (no zero
    // is added; buffers of kSerialSize bytes). True when both were found. A
    // string longer than kSerialSize bytes is not copied and counts as missing.
    bool GetSerialNumberTexts(uint8_t* outMac, uint8_t* outWin) const;
};

}  // namespace kanafix::otf
