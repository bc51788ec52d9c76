// One table of a font: its entry in the table directory and where its bytes
// lie in the font image. A parsed view (font_view.h) makes one per entry.
#pragma once

#include <cstdint>
#include <span>

#include "otf/byte_order.h"
#include "otf/font_element.h"

namespace kanafix::otf {

class TableRecord : public FontElement {
public:
    // The directory entry, in host order.
    uint8_t tag[4] = {};
    uint32_t checkSum = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    char tagText[kTagTextSize] = {};
    int32_t paddedLength = 0;
    // The table's bytes inside the image (not owned; null for a view of a
    // file's start only). Only `availableLength` bytes of the padded extent
    // are inside the image: all `length` bytes always are, the padding of a
    // final table may be missing.
    const uint8_t* data = nullptr;
    uint32_t availableLength = 0;
    // Position of the entry in the directory.
    int32_t directorySlot = 0;

    // Sets the record up from a 16-byte directory entry of `image`. False when
    // the table (offset + length) does not lie inside the image, or its
    // length is 2^31 - 3 or more (it cannot be padded); the record is then
    // unusable.
    bool Init(int32_t kind, std::span<const uint8_t> entry, std::span<const uint8_t> image);

    bool HasTag(const char* tagText) const;
    // Where the entry lies in the font.
    uint64_t EntryPosition() const;
    // The table's bytes (length bytes); empty when the record has none.
    std::span<const uint8_t> Bytes() const { return data == nullptr ? std::span<const uint8_t>() : std::span(data, length); }

private:
    friend class FontView;
    // Reads the entry's fields (the 16 bytes are there).
    void ReadEntry(const uint8_t* entry);
    // Points the record into the image; false when the table is not inside.
    bool Place(std::span<const uint8_t> image);
};

}  // namespace kanafix::otf
