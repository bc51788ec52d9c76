// The head table and the table record that holds it.
#pragma once

#include <cstdint>
#include <span>

#include "otf/table_record.h"

namespace kanafix::otf {

constexpr uint32_t kHeadTableMinLength = 54;
constexpr uint32_t kCheckSumAdjustmentOffset = 8;
constexpr uint32_t kChecksumMagic = 0xB1B0AFBA;

class HeadTable : public FontElement {
public:
    uint32_t version = 0;
    uint32_t fontRevision = 0;  // 16.16 fixed point
    uint32_t checkSumAdjustment = 0;
    uint32_t magicNumber = 0;
    uint16_t flags = 0;
    uint16_t unitsPerEm = 0;
    uint8_t created[8] = {};   // stored byte order
    uint8_t modified[8] = {};  // stored byte order
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint16_t macStyle = 0;
    uint16_t lowestRecPPEM = 0;
    int16_t fontDirectionHint = 0;
    int16_t indexToLocFormat = 0;
    int16_t glyphDataFormat = 0;

    // Reads every field; false when the table is shorter than 54 bytes.
    bool Parse(std::span<const uint8_t> table);
};

class HeadTableRecord : public TableRecord {
public:
    HeadTable head;
    // Parses the head table at `offset` (after Init). False when it is too short.
    bool Load(std::span<const uint8_t> image);
};

}  // namespace kanafix::otf
