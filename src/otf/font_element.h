// Base of the font model: every element carries the kind code of its class.
#pragma once

#include <cstdint>

namespace kanafix::otf {

enum ElementKind : int32_t {
    kKindUnset = -1,
    kKindFontReviser = 0,
    kKindSfntHeader = 1,
    kKindInstalledTable = 2,
    kKindHeadTableRecord = 19,
    kKindNameTableRecord = 23,
    kKindRevisionFile = 27,
    kKindRevisionTableRecord = 28,
    kKindCopyOperation = 29,
    kKindInsertOperation = 30,
    kKindHeadTable = 32,
    kKindNameTable = 70,
    kKindNameRecord = 71,
};

class FontElement {
public:
    FontElement() = default;
    virtual ~FontElement() = default;
    // Elements are plain values: a parsed view holds its records by value.
    FontElement(const FontElement&) = default;
    FontElement& operator=(const FontElement&) = default;
    FontElement(FontElement&&) = default;
    FontElement& operator=(FontElement&&) = default;

    int32_t kind = kKindUnset;
};

}  // namespace kanafix::otf
