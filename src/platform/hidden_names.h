// The names of the new files the file services make beside the files they
// replace or copy: ".kanafix-<16 lower-case hex digits>.tmp".
#pragma once

#include <cstdint>
#include <string>

namespace kanafix::platform {

// The name for the 64 bits `value`.
std::string HiddenNameFor(uint64_t value);
// True for a name HiddenNameFor can give.
bool IsRandomHiddenName(const std::string& name);

}  // namespace kanafix::platform
