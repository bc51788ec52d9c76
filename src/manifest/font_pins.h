// The pins of a font (what a manifest records of the font a revision file
// makes) and the checks against them: a revised image in memory, and a
// revision file's bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "manifest/manifest.h"
#include "otf/font_view.h"

namespace kanafix::manifest {

enum class PinCheck {
    Match,
    Differs,      // `what` names the table (or "length" for the font's size)
    Unavailable,  // the system's hash could not be used
};

// The pins of every table of `font` but 'name', in tag order; head is
// hashed with its checkSumAdjustment as zero. False when the hash is
// unavailable or a table is named twice.
bool PinTables(const otf::FontView& font, std::vector<TablePin>& pins);

// Compares a revised font image with its pins: its length, and the set of
// its tables but 'name' with each one's length and SHA-256. On Differs,
// `what` is the first table that differs, is missing or is extra (its tag),
// or "length".
PinCheck CheckPinnedTables(std::span<const uint8_t> image, const RevisionPins& pins, std::string& what);

// True when `bytes` are the revision file the pins name (length and SHA-256).
// `available` is false when the hash could not be taken.
bool RevisionBytesMatch(std::span<const uint8_t> bytes, const RevisionPins& pins, bool& available);

}  // namespace kanafix::manifest
