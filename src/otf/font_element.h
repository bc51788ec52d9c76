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
    FontElement(const FontElement&) = delete;
    FontElement& operator=(const FontElement&) = delete;

    int32_t kind = kKindUnset;
};

}  // namespace kanafix::otf
