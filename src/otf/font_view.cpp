/*
 * Reads a font's offset table and table directory into records, then finds tables by tag and hands
 * out their bytes. Parse keeps the image, while ParseDirectory works from the start of a file and
 * its stated size, so table bytes are then unavailable and come back as empty spans. Both reset
 * the view and share the same checks. CheckLayout is a separate, stricter pass over tags and table
 * positions, to be called after parsing.
 */
#include "otf/font_view.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "otf/bounds.h"
#include "otf/limits.h"
#include "otf/sfnt_header.h"
#include "otf/table_layout.h"

namespace kanafix::otf {

uint64_t FontView::HeaderSize(uint32_t numTables) {
    return kOffsetTableSize + uint64_t{kDirectoryEntrySize} * numTables;
}

bool FontView::Refuse(Fault fault) {
    fault_ = fault;
    return false;
}

bool FontView::Parse(std::span<const uint8_t> image) {
    image_ = image;
    return ParseFrom(image, image.size());
}

bool FontView::ParseDirectory(std::span<const uint8_t> start, uint64_t fileSize) {
    // An empty image_ also tells ParseFrom that there are no table bytes to place.
    image_ = {};
    return ParseFrom(start, fileSize);
}

bool FontView::ParseFrom(std::span<const uint8_t> start, uint64_t fileSize) {
    // All results of an earlier parse are dropped first, so one view can be reused; pointers from
    // Find do not survive this.
    fileSize_ = fileSize;
    header_ = {};
    records_.clear();
    fault_ = Fault::None;
    faultEntry_ = {};
    parsed_ = true;
    if (fileSize > kLargestFile) {
        return Refuse(Fault::TooLarge);
    }
    Fault fault = Fault::None;
    if (!header_.Parse(start, fault)) {
        return Refuse(fault);
    }
    const uint64_t headerSize = HeaderSize(header_.numTables);
    // The directory must fit both the stated file size and the bytes at hand, which differ when
    // only the start was read.
    if (headerSize > fileSize || headerSize > start.size()) {
        return Refuse(Fault::DirectoryPastEnd);
    }
    try {
        records_.reserve(header_.numTables);
    } catch (const std::bad_alloc&) {
        return Refuse(Fault::OutOfMemory);
    }
    for (uint32_t i = 0; i < header_.numTables; ++i) {
        TableRecord entry;
        entry.kind = kKindInstalledTable;
        entry.directorySlot = static_cast<int32_t>(i);
        // Inside `start`: checked against headerSize above.
        entry.ReadEntry(start.data() + kOffsetTableSize + size_t{kDirectoryEntrySize} * i);
        // The length is capped before it is cast to int32_t and rounded up below.
        if (entry.length > kLongestTable || !RangeFits(fileSize, entry.offset, entry.length)) {
            // Keeps the offending entry for the caller; records_ holds only the entries before it.
            faultEntry_ = entry;
            return Refuse(Fault::TablePastEnd);
        }
        if (image_.empty()) {
            entry.paddedLength = RoundUp4(static_cast<int32_t>(entry.length));
        } else {
            entry.Place(image_);
        }
        records_.push_back(entry);
    }
    return true;
}

const TableRecord* FontView::Find(const char* tagText) const {
    // The tag comparison reads exactly 4 bytes, so a shorter text would be overrun.
    if (std::strlen(tagText) != 4) {
        return nullptr;
    }
    return Find(reinterpret_cast<const uint8_t*>(tagText));
}

const TableRecord* FontView::Find(const uint8_t* tag) const {
    // Searches in directory order, so the first of two equal tags wins.
    for (const TableRecord& entry : records_) {
        if (std::memcmp(entry.tag, tag, 4) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

std::span<const uint8_t> FontView::Table(const TableRecord& entry) const {
    // Checked again because the record may come from another view, or image_ may be empty.
    if (!RangeFits(image_.size(), entry.offset, entry.length)) {
        return {};
    }
    return image_.subspan(entry.offset, entry.length);
}

std::span<const uint8_t> FontView::TableWithPadding(const TableRecord& entry) const {
    if (!RangeFits(image_.size(), entry.offset, entry.length)) {
        return {};
    }
    const uint64_t padded = (uint64_t{entry.length} + 3) / 4 * 4;
    // Padding is cut at the end of the image: a 10-byte table at offset 100 of a 111-byte image
    // yields 11 bytes, not 12.
    return image_.subspan(entry.offset,
                          static_cast<size_t>(std::min<uint64_t>(padded, image_.size() - entry.offset)));
}

std::span<const uint8_t> FontView::Find(const char* tagText, const TableRecord** entry) const {
    const TableRecord* found = Find(tagText);
    // The record is null when the tag is absent, which tells a missing table from an empty one.
    if (entry != nullptr) {
        *entry = found;
    }
    return found == nullptr ? std::span<const uint8_t>() : Table(*found);
}

Fault FontView::CheckLayout() {
    if (!Ok()) {
        return fault_;
    }
    for (const TableRecord& entry : records_) {
        const bool printable = std::all_of(std::begin(entry.tag), std::end(entry.tag),
                                           [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
        if (!printable) {
            faultEntry_ = entry;
            return Fault::BadTag;
        }
    }
    // The record count stands for "none misplaced", as no valid index reaches it.
    size_t misplaced = records_.size();
    try {
        std::vector<TableExtent> extents;
        extents.reserve(records_.size());
        for (const TableRecord& entry : records_) {
            // Extents keep the order of records_, so the index returned below names the same table
            // in both.
            extents.push_back({entry.offset, entry.length});
        }
        misplaced = FirstMisplacedTable(extents, HeaderSize(header_.numTables));
    } catch (const std::bad_alloc&) {
        return Fault::OutOfMemory;
    }
    if (misplaced == records_.size()) {
        return Fault::None;
    }
    faultEntry_ = records_[misplaced];
    // Offset 102 is reported as Misaligned; a misplaced table at 104 is on a boundary, so it is
    // reported as Overlap.
    return faultEntry_.offset % 4 != 0 ? Fault::Misaligned : Fault::Overlap;
}

}  // namespace kanafix::otf
