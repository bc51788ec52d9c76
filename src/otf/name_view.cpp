/*
 * Parses a name table into plain entries that hold positions, not string bytes. Parse resets the
 * view, checks that the whole record array fits and fills the entries through ReadRecord; String
 * then turns an entry into bytes on request. Strings that run past the table do not stop the parse
 * and are found with CheckStrings.
 */
#include "otf/name_view.h"

#include <new>

#include "otf/bounds.h"
#include "otf/reader.h"

namespace kanafix::otf {

bool NameView::ReadRecord(std::span<const uint8_t> table, uint64_t position, uint16_t storage,
                          NameEntry& record) {
    Reader reader(table);
    // Built aside and copied out only once all six fields are read, so on false the caller's entry
    // is unchanged.
    NameEntry read;
    if (!reader.Seek(position) || !reader.U16(read.platformID) || !reader.U16(read.encodingID) ||
        !reader.U16(read.languageID) || !reader.U16(read.nameID) || !reader.U16(read.length) ||
        !reader.U16(read.offset)) {
        return false;
    }
    // The sum needs more than 16 bits: its largest value is 65535 + 65535 = 131070.
    read.stringStart = uint32_t{storage} + read.offset;
    read.stringInside = RangeFits(table.size(), read.stringStart, read.length);
    record = read;
    return true;
}

bool NameView::Parse(std::span<const uint8_t> table) {
    table_ = table;
    records_.clear();
    format_ = count_ = stringOffset_ = 0;
    fault_ = Fault::None;
    parsed_ = true;
    Reader reader(table);
    if (!reader.U16(format_) || !reader.U16(count_) || !reader.U16(stringOffset_)) {
        fault_ = Fault::NameHeaderShort;
        return false;
    }
    // All records must lie inside the table; tested before anything is held.
    if (!RangeFits(table.size(), kNameHeaderSize, uint64_t{kNameRecordSize} * count_)) {
        // After this failure count() still gives the header's number while Records() is empty.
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
        NameEntry record;
        ReadRecord(table, kNameHeaderSize + uint64_t{kNameRecordSize} * i, stringOffset_, record);
        records_.push_back(record);
    }
    return true;
}

Fault NameView::CheckStrings(size_t* index) const {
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

std::span<const uint8_t> NameView::String(const NameEntry& record) const {
    // Works from the entry's numbers and the table held now, not from stringInside, which was set
    // for the table the entry was read from.
    if (!RangeFits(table_.size(), record.stringStart, record.length)) {
        return {};
    }
    return table_.subspan(record.stringStart, record.length);
}

const NameEntry* NameView::FindFirst(uint16_t platform, uint16_t encoding, uint16_t language,
                                     uint16_t name) const {
    for (const NameEntry& record : records_) {
        if (record.Is(platform, encoding, language, name)) {
            // The pointer is good until the next Parse, which clears and refills records_.
            return &record;
        }
    }
    return nullptr;
}

}  // namespace kanafix::otf
