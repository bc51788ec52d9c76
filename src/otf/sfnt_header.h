// The OpenType offset table (first 12 bytes of a font) and the table directory.
#pragma once

#include <cstdint>
#include <span>

#include "otf/fault.h"
#include "otf/font_element.h"

namespace kanafix::otf {

constexpr uint32_t kSignatureOtto = 0x4F54544F;  // 'OTTO'
constexpr uint32_t kOffsetTableSize = 12;
constexpr uint32_t kDirectoryEntrySize = 16;

class SfntHeader : public FontElement {
public:
    int32_t flavour = -1;  // 2 after a successful parse
    uint32_t sfntVersion = 0;
    uint16_t numTables = 0;
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;

    // Accepts only the CFF signature 'OTTO'. False (fields unchanged but
    // `kind`) for any other signature or an image shorter than 12 bytes.
    bool Parse(std::span<const uint8_t> image);
    // The same, saying why in `fault` (TooShort or NotCff).
    bool Parse(std::span<const uint8_t> image, Fault& fault);
};

// The 16-byte directory entry `index` of `image`, or an empty span when the
// entry does not lie wholly inside the image.
std::span<const uint8_t> DirectoryEntryAt(std::span<const uint8_t> image, uint32_t index);

}  // namespace kanafix::otf
