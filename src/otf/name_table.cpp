#include "otf/name_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "otf/bounds.h"

namespace kanafix::otf {
namespace {

constexpr size_t kNameHeaderSize = 6;
constexpr size_t kNameRecordSize = 12;

constexpr uint16_t kMacPlatform = 1;
constexpr uint16_t kMacRomanEncoding = 0;
constexpr uint16_t kMacEnglish = 0;
constexpr uint16_t kWindowsPlatform = 3;
constexpr uint16_t kWindowsUnicodeEncoding = 1;
constexpr uint16_t kWindowsEnglishUs = 0x409;

bool Matches(const NameRecord& record, uint16_t platform, uint16_t encoding, uint16_t language) {
    return record.platformID == platform && record.encodingID == encoding &&
           record.languageID == language && record.nameID == kSerialNameId;
}

}  // namespace

bool NameRecord::Parse(std::span<const uint8_t> table, size_t position, uint16_t storage) {
    kind = kKindNameRecord;
    if (!RangeFits(table.size(), position, kNameRecordSize)) {
        return false;
    }
    const uint8_t* p = table.data() + position;
    platformID = ReadU16(p + 0);
    encodingID = ReadU16(p + 2);
    languageID = ReadU16(p + 4);
    nameID = ReadU16(p + 6);
    length = ReadU16(p + 8);
    offset = ReadU16(p + 10);
    std::memset(text, 0, sizeof text);
    const uint64_t start = uint64_t{storage} + offset;
    if (!RangeFits(table.size(), start, length)) {
        return false;
    }
    // Long strings (copyright, license) keep their first bytes; only short
    // ones are ever used.
    std::memcpy(text, table.data() + start, std::min<size_t>(length, sizeof text));
    return true;
}

bool NameTable::Parse(std::span<const uint8_t> table) {
    kind = kKindNameTable;
    records.clear();
    if (table.size() < kNameHeaderSize) {
        return false;
    }
    format = ReadU16(table.data() + 0);
    count = ReadU16(table.data() + 2);
    stringOffset = ReadU16(table.data() + 4);
    // All records must lie inside the table; tested before anything is made.
    if (!RangeFits(table.size(), kNameHeaderSize, uint64_t{kNameRecordSize} * count)) {
        return false;
    }
    records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        auto record = std::make_unique<NameRecord>();
        if (!record->Parse(table, kNameHeaderSize + kNameRecordSize * i, stringOffset)) {
            records.clear();
            return false;
        }
        records.push_back(std::move(record));
    }
    return true;
}

bool NameTableRecord::Load(std::span<const uint8_t> image) {
    if (data == nullptr || !RangeFits(image.size(), offset, length)) {
        return false;
    }
    // A private zero-filled copy of the padded extent: padding missing at the
    // end of the file reads as zero, and the records are built from the copy.
    // The table is as large as the font makes it: without memory for it the
    // name table cannot be used.
    try {
        const auto padded = static_cast<size_t>(paddedLength);
        std::vector<uint8_t> copy(padded + 1, 0);
        const size_t available = std::min<size_t>(padded, image.size() - offset);
        std::memcpy(copy.data(), image.data() + offset, available);
        return nameTable.Parse(std::span<const uint8_t>(copy.data(), length));
    } catch (const std::bad_alloc&) {
        nameTable.records.clear();
        return false;
    }
}

bool NameTableRecord::GetFifthRecordText(char* out) const {
    const auto& records = nameTable.records;
    if (records.size() < 5) {
        return false;
    }
    const NameRecord& fifth = *records[4];
    const uint8_t* end = fifth.text + sizeof fifth.text;
    const auto size = static_cast<size_t>(std::find(fifth.text, end, uint8_t{0}) - fifth.text);
    if (size == 0 || size > kFifthTextLimit) {
        return false;
    }
    std::memcpy(out, fifth.text, size);
    out[size] = '\0';
    return true;
}

bool NameTableRecord::GetSerialNumberTexts(uint8_t* outMac, uint8_t* outWin) const {
    const NameRecord* mac = nullptr;
    const NameRecord* win = nullptr;
    for (const auto& record : nameTable.records) {
        if (mac == nullptr && Matches(*record, kMacPlatform, kMacRomanEncoding, kMacEnglish)) {
            mac = record.get();
        }
        if (win == nullptr &&
            Matches(*record, kWindowsPlatform, kWindowsUnicodeEncoding, kWindowsEnglishUs)) {
            win = record.get();
        }
    }
    // Only the first record of each kind counts; one too long for the
    // buffer counts as missing.
    const bool macFound = mac != nullptr && mac->length <= kSerialSize;
    const bool winFound = win != nullptr && win->length <= kSerialSize;
    if (macFound) {
        std::memcpy(outMac, mac->text, mac->length);
    }
    if (winFound) {
        std::memcpy(outWin, win->text, win->length);
    }
    return macFound && winFound;
}

}  // namespace kanafix::otf
