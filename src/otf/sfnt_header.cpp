#include "otf/sfnt_header.h"

#include "otf/bounds.h"
#include "otf/byte_order.h"
#include "otf/font_view.h"

namespace kanafix::otf {

bool SfntHeader::Parse(std::span<const uint8_t> image) {
    kind = kKindSfntHeader;
    OffsetTable table;
    Fault fault = Fault::None;
    if (!FontView::ReadOffsetTable(image, table, fault)) {
        return false;
    }
    Fill(table);
    return true;
}

void SfntHeader::Fill(const OffsetTable& table) {
    kind = kKindSfntHeader;
    flavour = 2;
    sfntVersion = table.sfntVersion;
    numTables = table.numTables;
    searchRange = table.searchRange;
    entrySelector = table.entrySelector;
    rangeShift = table.rangeShift;
}

std::span<const uint8_t> DirectoryEntryAt(std::span<const uint8_t> image, uint32_t index) {
    const uint64_t position = kOffsetTableSize + uint64_t{kDirectoryEntrySize} * index;
    if (!RangeFits(image.size(), position, kDirectoryEntrySize)) {
        return {};
    }
    return image.subspan(static_cast<size_t>(position), kDirectoryEntrySize);
}

}  // namespace kanafix::otf
