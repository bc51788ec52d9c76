// The name table: one parse of its header and records, where each record's
// string lies (so that the record 13 strings are read from an installed font
// and written into a revised one through the same positions), and the
// table record that holds it. The table borrows the bytes it parses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "otf/fault.h"
#include "otf/table_record.h"

namespace kanafix::otf {

constexpr size_t kNameHeaderSize = 6;
constexpr size_t kNameRecordSize = 12;
constexpr size_t kNameTextSize = 260;     // bytes of a string the fifth-record test looks at
constexpr size_t kFifthTextLimit = 255;   // longest usable fifth-record text
constexpr size_t kSerialSize = 255;       // bytes of a record 13 buffer

// The platform, encoding and language of the two record 13 (serial) strings.
constexpr uint16_t kSerialNameId = 13;
constexpr uint16_t kMacPlatform = 1;
constexpr uint16_t kMacRomanEncoding = 0;
constexpr uint16_t kMacEnglish = 0;
constexpr uint16_t kWindowsPlatform = 3;
constexpr uint16_t kWindowsUnicodeEncoding = 1;
constexpr uint16_t kWindowsEnglishUs = 0x409;

// One 12-byte name record and where its string lies.
class NameRecord : public FontElement {
public:
    uint16_t platformID = 0;
    uint16_t encodingID = 0;
    uint16_t languageID = 0;
    uint16_t nameID = 0;
    uint16_t length = 0;
    uint16_t offset = 0;
    // From the start of the table: stringOffset + offset.
    uint32_t stringStart = 0;
    // The string lies wholly inside the table.
    bool stringInside = false;
    // The string's bytes exactly as stored (a Windows-platform string stays
    // big-endian UTF-16); empty when it does not lie inside the table.
    std::span<const uint8_t> text;

    bool Is(uint16_t platform, uint16_t encoding, uint16_t language, uint16_t name) const {
        return platformID == platform && encodingID == encoding && languageID == language &&
               nameID == name;
    }
};

class NameTable : public FontElement {
public:
    // Reads the 12-byte record at `position` of `table` whose strings start
    // at `storage`. False when the record runs past the table; a string
    // past the table is marked on the record.
    static bool ReadRecord(std::span<const uint8_t> table, uint64_t position, uint16_t storage,
                           NameRecord& record);

    // Parses the header and the records. False when the header or a record
    // runs past the table. A string past the table does not fail the parse:
    // it is marked on its record (see CheckStrings).
    bool Parse(std::span<const uint8_t> table);

    bool Ok() const { return fault_ == Fault::None && parsed_; }
    Fault fault() const { return fault_; }

    uint16_t format() const { return format_; }
    uint16_t count() const { return count_; }
    uint16_t stringOffset() const { return stringOffset_; }
    std::span<const NameRecord> Records() const { return records_; }

    // NameStringPastEnd with the index of the first record whose string runs
    // past the table in `index`, or None when every string lies inside.
    Fault CheckStrings(size_t* index = nullptr) const;
    // The string's bytes; empty when it does not lie inside the table.
    std::span<const uint8_t> String(const NameRecord& record) const;
    // The first record with these four numbers, or null.
    const NameRecord* FindFirst(uint16_t platform, uint16_t encoding, uint16_t language,
                                uint16_t name) const;

    // The fifth record's text up to its first zero byte, with its zero, into
    // `out` (at least 256 bytes). False for a table that did not parse or
    // has a string past its end, with fewer than five records, for an empty
    // text, or for a text of 256 bytes or more.
    bool GetFifthRecordText(char* out) const;
    // Copies the first (1,0,0,13) string into outMac and the first
    // (3,1,0x409,13) string into outWin, each exactly `length` bytes (no zero
    // is added; buffers of kSerialSize bytes). True when both were found in
    // a table whose strings all lie inside it. A string longer than
    // kSerialSize bytes is not copied and counts as missing.
    bool GetSerialNumberTexts(uint8_t* outMac, uint8_t* outWin) const;

private:
    std::span<const uint8_t> table_;
    uint16_t format_ = 0;
    uint16_t count_ = 0;
    uint16_t stringOffset_ = 0;
    std::vector<NameRecord> records_;
    Fault fault_ = Fault::None;
    bool parsed_ = false;
};

// A name table's directory entry and its parse.
class NameTableRecord : public TableRecord {
public:
    NameTable nameTable;

    // Parses the table (after Init). False when the name table does not fit
    // its own length.
    bool Load(std::span<const uint8_t> image);

    // The loaded table's fifth text and record 13 strings (NameTable).
    bool GetFifthRecordText(char* out) const { return nameTable.GetFifthRecordText(out); }
    bool GetSerialNumberTexts(uint8_t* outMac, uint8_t* outWin) const {
        return nameTable.GetSerialNumberTexts(outMac, outWin);
    }
};

}  // namespace kanafix::otf
