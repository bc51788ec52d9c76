/*
 * Tests a table tag against a fixed list by comparing four raw bytes, so case and trailing spaces
 * count: "CFF " matches only with its space.
 */
#include "otf/known_tags.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace kanafix::otf {

const char* const KnownTableTags[15] = {
    "BASE", "CFF ", "GPOS", "GSUB", "OS/2", "VORG", "cmap", "head",
    "hhea", "hmtx", "maxp", "name", "post", "vhea", "vmtx",
};

bool IsKnownTag(const uint8_t* tag) {
    return std::any_of(std::begin(KnownTableTags), std::end(KnownTableTags),
                       [&](const char* known) { return std::memcmp(tag, known, 4) == 0; });
}

}  // namespace kanafix::otf
