// Whether an installed font may be revised with a revision file: an
// OpenType CFF font whose head fontRevision is within the revision file's
// limit and whose fifth name record reads the revision file's font name.
// The test keeps no state; the search runs it on each candidate file.
#pragma once

#include <cstdint>
#include <span>

#include "otf/font_view.h"
#include "platform/platform.h"

namespace kanafix::revise {

// What the eligibility test made of a candidate file.
enum class Eligibility {
    Eligible,
    OtherFont,       // not an OpenType CFF font, or another font
    AboveLimit,      // the font's name, with a fontRevision above the limit: already revised
    Unreadable,      // it could not be read as far as the test needed
};

struct EligibilityVerdict {
    Eligibility result = Eligibility::OtherFont;
    uint32_t fontRevision = 0;    // for AboveLimit
    platform::FileFailure failure;  // for Unreadable: why
};

// The test on a file already open. Reads only the offset table, the
// directory, the head table and the name table.
EligibilityVerdict TestEligibility(platform::ReadableFile& file, const char* fontName,
                                   uint32_t versionLimit);

// The eligibility test on a font held in memory, over its parsed view (the
// re-test of a loaded font before it is revised). False for a view whose
// parse failed.
bool IsEligibleFont(const otf::FontView& view, const char* fontName, uint32_t versionLimit);

}  // namespace kanafix::revise
