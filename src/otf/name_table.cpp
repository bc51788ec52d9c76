#include "otf/name_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "otf/bounds.h"

namespace kanafix::otf {
namespace {

bool IsFirstSerial(const NameRecord& record, uint16_t platform, uint16_t encoding, uint16_t language) {
    return record.platformID == platform && record.encodingID == encoding &&
           record.languageID == language && record.nameID == kSerialNameId;
}

}  // namespace

bool NameRecord::Parse(std::span<const uint8_t> table, size_t position, uint16_t storage) {
    kind = kKindNameRecord;
    NameEntry record;
    if (!NameView::ReadRecord(table, position, storage, record)) {
        return false;
    }
    Take(record, record.stringInside ? table.subspan(record.stringStart, record.length)
                                     : std::span<const uint8_t>());
    return record.stringInside;
}

void NameRecord::Fill(const NameView& view, const NameEntry& record) {
    kind = kKindNameRecord;
    Take(record, view.String(record));
}

void NameRecord::Take(const NameEntry& record, std::span<const uint8_t> string) {
    platformID = record.platformID;
    encodingID = record.encodingID;
    languageID = record.languageID;
    nameID = record.nameID;
    length = record.length;
    offset = record.offset;
    std::memset(text, 0, sizeof text);
    // Long strings (copyright, license) keep their first bytes; only short
    // ones are ever used.
    if (!string.empty()) {
        std::memcpy(text, string.data(), std::min(string.size(), sizeof text));
    }
}

bool NameTable::Parse(std::span<const uint8_t> table) {
    NameView view;
    view.Parse(table);
    return Fill(view);
}

bool NameTable::Fill(const NameView& view) {
    kind = kKindNameTable;
    records.clear();
    if (!view.Ok()) {
        return false;
    }
    format = view.format();
    count = view.count();
    stringOffset = view.stringOffset();
    // Every string must lie inside the table; tested before anything is made.
    if (view.CheckStrings() != Fault::None) {
        return false;
    }
    try {
        records.reserve(count);
        for (const NameEntry& entry : view.Records()) {
            auto record = std::make_unique<NameRecord>();
            record->Fill(view, entry);
            records.push_back(std::move(record));
        }
    } catch (const std::bad_alloc&) {
        records.clear();
        return false;
    }
    return true;
}
bool NameTableRecord::Load(std::span<const uint8_t> image) {
    if (data == nullptr || !RangeFits(image.size(), offset, length)) {
        return false;
    }
    NameView view;
    view.Parse(image.subspan(offset, length));
    return nameTable.Fill(view);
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
        if (mac == nullptr && IsFirstSerial(*record, kMacPlatform, kMacRomanEncoding, kMacEnglish)) {
            mac = record.get();
        }
        if (win == nullptr &&
            IsFirstSerial(*record, kWindowsPlatform, kWindowsUnicodeEncoding, kWindowsEnglishUs)) {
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
