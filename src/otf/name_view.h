// One parse of a name table: where each record's string lies, so that the
// record 13 strings are read from an installed font and written into a
// revised one through the same positions. The view borrows the table's
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "otf/fault.h"

namespace kanafix::otf {

constexpr size_t kNameHeaderSize = 6;
constexpr size_t kNameRecordSize = 12;

// The platform, encoding and language of the two record 13 (serial) strings.
constexpr uint16_t kSerialNameId = 13;
constexpr uint16_t kMacPlatform = 1;
constexpr uint16_t kMacRomanEncoding = 0;
constexpr uint16_t kMacEnglish = 0;
constexpr uint16_t kWindowsPlatform = 3;
constexpr uint16_t kWindowsUnicodeEncoding = 1;
constexpr uint16_t kWindowsEnglishUs = 0x409;

// One 12-byte name record and where its string lies.
struct NameEntry {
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

    bool Is(uint16_t platform, uint16_t encoding, uint16_t language, uint16_t name) const {
        return platformID == platform && encodingID == encoding && languageID == language &&
               nameID == name;
    }
};

class NameView {
public:
    // Reads the 12-byte record at `position` of `table` whose strings start
    // at `storage`. False when the record runs past the table; a string
    // past the table is marked on the record.
    static bool ReadRecord(std::span<const uint8_t> table, uint64_t position, uint16_t storage,
                           NameEntry& record);

    // Parses the header and the records. False when the header or a record
    // runs past the table. A string past the table does not fail the parse:
    // it is marked on its record (see CheckStrings).
    bool Parse(std::span<const uint8_t> table);

    bool Ok() const { return fault_ == Fault::None && parsed_; }
    Fault fault() const { return fault_; }

    uint16_t format() const { return format_; }
    uint16_t count() const { return count_; }
    uint16_t stringOffset() const { return stringOffset_; }
    std::span<const NameEntry> Records() const { return records_; }

    // NameStringPastEnd with the index of the first record whose string runs
    // past the table in `index`, or None when every string lies inside.
    Fault CheckStrings(size_t* index = nullptr) const;
    // The string's bytes; empty when it does not lie inside the table.
    std::span<const uint8_t> String(const NameEntry& record) const;
    // The first record with these four numbers, or null.
    const NameEntry* FindFirst(uint16_t platform, uint16_t encoding, uint16_t language,
                               uint16_t name) const;

private:
    std::span<const uint8_t> table_;
    uint16_t format_ = 0;
    uint16_t count_ = 0;
    uint16_t stringOffset_ = 0;
    std::vector<NameEntry> records_;
    Fault fault_ = Fault::None;
    bool parsed_ = false;
};

}  // namespace kanafix::otf
