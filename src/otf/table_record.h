// One table of a font: its directory entry in the installed font and, once
// rebuilt from a revision record, its entry and bytes in the revised font.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "otf/byte_order.h"
#include "otf/font_element.h"
#include "otf/font_view.h"

namespace kanafix::otf {

class TableRecord : public FontElement {
public:
    // The installed directory entry, in host order.
    uint8_t tag[4] = {};
    uint32_t checkSum = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    char tagText[kTagTextSize] = {};
    int32_t paddedLength = 0;
    // The table's bytes inside the installed image (not owned). Only
    // `availableLength` bytes of the padded extent are inside the image: all
    // `length` bytes always are, the padding of a final table may be missing.
    const uint8_t* data = nullptr;
    uint32_t availableLength = 0;

    int32_t directorySlot = 0;
    int32_t offsetRank = 0;

    // The rebuilt table (at least paddedLength + 1 bytes, zero-filled) and its
    // entry in the revised font's directory.
    std::vector<uint8_t> newBytes;
    uint8_t newTag[4] = {};
    uint32_t newCheckSum = 0;
    uint32_t newOffset = 0;
    uint32_t newLength = 0;

    // Sets the record up from a 16-byte directory entry of `image`. False when
    // the table (offset + length) does not lie inside the image, or its
    // length is 2^31 - 3 or more (it cannot be padded); the record is then
    // unusable.
    bool Init(int32_t kind, std::span<const uint8_t> entry, std::span<const uint8_t> image);
    // The same from an entry of a parsed view; directorySlot becomes the
    // entry's position in the directory.
    bool Init(int32_t kind, const TableEntry& entry, std::span<const uint8_t> image);

    // The installed table's bytes (length bytes).
    std::span<const uint8_t> Bytes() const { return {data, length}; }

private:
    // Points the record into the image; false when the table is not inside.
    bool Place(std::span<const uint8_t> image);
};

}  // namespace kanafix::otf
