#include "otf/name_view.h"

#include <new>

#include "otf/bounds.h"
#include "otf/reader.h"

namespace kanafix::otf {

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
        fault_ = Fault::NameRecordsPastEnd;
        return false;
    }
    try {
        records_.reserve(count_);
    } catch (const std::bad_alloc&) {
        fault_ = Fault::OutOfMemory;
        return false;
    }
    for (uint32_t i = 0; i < count_; ++i) {
        NameEntry record;
        reader.U16(record.platformID);
        reader.U16(record.encodingID);
        reader.U16(record.languageID);
        reader.U16(record.nameID);
        reader.U16(record.length);
        reader.U16(record.offset);
        record.stringStart = uint32_t{stringOffset_} + record.offset;
        record.stringInside = RangeFits(table.size(), record.stringStart, record.length);
        records_.push_back(record);
    }
    if (!reader.Ok()) {
        fault_ = reader.fault();
        records_.clear();
        return false;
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
    if (!RangeFits(table_.size(), record.stringStart, record.length)) {
        return {};
    }
    return table_.subspan(record.stringStart, record.length);
}

const NameEntry* NameView::FindFirst(uint16_t platform, uint16_t encoding, uint16_t language,
                                     uint16_t name) const {
    for (const NameEntry& record : records_) {
        if (record.Is(platform, encoding, language, name)) {
            return &record;
        }
    }
    return nullptr;
}

}  // namespace kanafix::otf
