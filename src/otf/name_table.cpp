/*
 * Parses a name table into records that point at their strings, and answers lookups on them. Parse
 * must run first: it resets the object, reads the header, then decodes each record through
 * ReadRecord, which also marks whether the string fits. A string outside the table leaves the
 * parse successful, so the two text getters and NameTableRecord::Load call CheckStrings
 * themselves.
 */
#include "otf/name_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "otf/bounds.h"
#include "otf/reader.h"

namespace kanafix::otf {

bool NameTable::ReadRecord(std::span<const uint8_t> table, uint64_t position, uint16_t storage,
                           NameRecord& record) {
    Reader reader(table);
    // Fields are read into a local, so a record cut off by the table's end leaves the caller's
    // record untouched.
    NameRecord read;
    if (!reader.Seek(position) || !reader.U16(read.platformID) || !reader.U16(read.encodingID) ||
        !reader.U16(read.languageID) || !reader.U16(read.nameID) || !reader.U16(read.length) ||
        !reader.U16(read.offset)) {
        return false;
    }
    read.kind = kKindNameRecord;
    // Widened before adding, since two 16-bit offsets can pass 65535: 65000 + 1000 must give
    // 66000, not 464.
    read.stringStart = uint32_t{storage} + read.offset;
    read.stringInside = RangeFits(table.size(), read.stringStart, read.length);
    if (read.stringInside) {
        read.text = table.subspan(read.stringStart, read.length);
    }
    record = read;
    return true;
}

bool NameTable::Parse(std::span<const uint8_t> table) {
    kind = kKindNameTable;
    table_ = table;
    records_.clear();
    format_ = count_ = stringOffset_ = 0;
    fault_ = Fault::None;
    // Set before the checks because Ok() also needs fault_ to be None, so a parse that fails below
    // still reports false.
    parsed_ = true;
    Reader reader(table);
    if (!reader.U16(format_) || !reader.U16(count_) || !reader.U16(stringOffset_)) {
        fault_ = Fault::NameHeaderShort;
        return false;
    }
    // All records must lie inside the table; tested before anything is held.
    if (!RangeFits(table.size(), kNameHeaderSize, uint64_t{kNameRecordSize} * count_)) {
        fault_ = Fault::NameRecordsPastEnd;
        return false;
    }
    try {
        records_.reserve(count_);
    } catch (const std::bad_alloc&) {
        fault_ = Fault::OutOfMemory;
        return false;
    }
    // Every record lies inside the table (tested above).
    for (uint32_t i = 0; i < count_; ++i) {
        NameRecord record;
        ReadRecord(table, kNameHeaderSize + uint64_t{kNameRecordSize} * i, stringOffset_, record);
        records_.push_back(record);
    }
    return true;
}

Fault NameTable::CheckStrings(size_t* index) const {
    // A failed parse leaves no records and so gives None here, which is why callers test the parse
    // result first.
    for (size_t i = 0; i < records_.size(); ++i) {
        if (!records_[i].stringInside) {
            if (index != nullptr) {
                *index = i;
            }
            return Fault::NameStringPastEnd;
        }
    }
    return Fault::None;
}

std::span<const uint8_t> NameTable::String(const NameRecord& record) const {
    // The range is tested again against the table held now, so a record kept from an earlier parse
    // cannot reach past it.
    if (!RangeFits(table_.size(), record.stringStart, record.length)) {
        return {};
    }
    return table_.subspan(record.stringStart, record.length);
}

const NameRecord* NameTable::FindFirst(uint16_t platform, uint16_t encoding, uint16_t language,
                                       uint16_t name) const {
    for (const NameRecord& record : records_) {
        if (record.Is(platform, encoding, language, name)) {
            // Points into records_, so the next Parse invalidates it.
            return &record;
        }
    }
    return nullptr;
}

bool NameTable::GetFifthRecordText(char* out) const {
    // Every string must lie inside the table.
    if (!Ok() || CheckStrings() != Fault::None || records_.size() < 5) {
        return false;
    }
    const std::span<const uint8_t> text = records_[4].text.first(std::min(records_[4].text.size(), kNameTextSize));
    // Without a zero byte in the part looked at, size is that part's whole length: an unterminated
    // text of 255 bytes is accepted, one of 256 or more is refused.
    const auto size = static_cast<size_t>(std::find(text.begin(), text.end(), uint8_t{0}) - text.begin());
    if (size == 0 || size > kFifthTextLimit) {
        return false;
    }
    std::memcpy(out, text.data(), size);
    out[size] = '\0';
    return true;
}

bool NameTable::GetSerialNumberTexts(uint8_t* outMac, uint8_t* outWin) const {
    if (!Ok() || CheckStrings() != Fault::None) {
        return false;
    }
    const NameRecord* mac = FindFirst(kMacPlatform, kMacRomanEncoding, kMacEnglish, kSerialNameId);
    const NameRecord* win = FindFirst(kWindowsPlatform, kWindowsUnicodeEncoding, kWindowsEnglishUs, kSerialNameId);
    // Only the first record of each kind counts; one too long for the
    // buffer counts as missing.
    const bool macFound = mac != nullptr && mac->length <= kSerialSize;
    const bool winFound = win != nullptr && win->length <= kSerialSize;
    // Each string is copied on its own, so one buffer may be filled although the result is false.
    // An empty string counts as found but writes nothing, leaving the buffer as the caller had it.
    if (macFound && mac->length > 0) {
        std::memcpy(outMac, mac->text.data(), mac->length);
    }
    if (winFound && win->length > 0) {
        std::memcpy(outWin, win->text.data(), win->length);
    }
    return macFound && winFound;
}

bool NameTableRecord::Load(std::span<const uint8_t> image) {
    if (data == nullptr || !RangeFits(image.size(), offset, length)) {
        return false;
    }
    // After a string failure the parsed records stay in nameTable and its Ok() is still true; only
    // this result tells of it.
    return nameTable.Parse(image.subspan(offset, length)) && nameTable.CheckStrings() == Fault::None;
}

}  // namespace kanafix::otf
