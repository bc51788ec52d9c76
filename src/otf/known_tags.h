// The table tags an installed font of the family may contain: the engine
// loads no font with another table, and the revision builder carries none.
#pragma once

#include <cstdint>

namespace kanafix::otf {

extern const char* const KnownTableTags[15];

// True when the 4-byte tag is one of KnownTableTags.
bool IsKnownTag(const uint8_t* tag);

}  // namespace kanafix::otf
