/*
 * Decodes the fixed 54-byte head table and finds it inside a font image. HeadTableRecord::Load
 * checks the entry's range, then hands only those bytes to HeadTable::Parse, so a table declared
 * too short fails even when more of the file follows.
 */
#include "otf/head_table.h"

#include <cstring>

#include "otf/bounds.h"

namespace kanafix::otf {

bool HeadTable::Parse(std::span<const uint8_t> table) {
    kind = kKindHeadTable;
    // This one test covers every read below: the last field starts at 52 and ends at 54. On
    // failure only kind has changed.
    if (table.size() < kHeadTableMinLength) {
        return false;
    }
    const uint8_t* p = table.data();
    version = ReadU32(p + 0);
    fontRevision = ReadU32(p + 4);
    checkSumAdjustment = ReadU32(p + 8);
    magicNumber = ReadU32(p + 12);
    flags = ReadU16(p + 16);
    unitsPerEm = ReadU16(p + 18);
    std::memcpy(created, p + 20, sizeof created);
    std::memcpy(modified, p + 28, sizeof modified);
    // The cast restores the sign: 0xFF38 reads as 65336 and becomes -200.
    xMin = static_cast<int16_t>(ReadU16(p + 36));
    yMin = static_cast<int16_t>(ReadU16(p + 38));
    xMax = static_cast<int16_t>(ReadU16(p + 40));
    yMax = static_cast<int16_t>(ReadU16(p + 42));
    macStyle = ReadU16(p + 44);
    lowestRecPPEM = ReadU16(p + 46);
    fontDirectionHint = static_cast<int16_t>(ReadU16(p + 48));
    indexToLocFormat = static_cast<int16_t>(ReadU16(p + 50));
    glyphDataFormat = static_cast<int16_t>(ReadU16(p + 52));
    return true;
}

bool HeadTableRecord::Load(std::span<const uint8_t> image) {
    // A record whose Init failed, or an image the table does not lie in, has
    // no head table to read.
    if (data == nullptr || !RangeFits(image.size(), offset, length)) {
        return false;
    }
    return head.Parse(image.subspan(offset, length));
}

}  // namespace kanafix::otf
