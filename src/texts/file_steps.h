// The file steps the platform layer names when one fails ("open the font
// file") and the reasons it words itself, in Japanese. The platform words
// them in English, and that wording is their id here.
#pragma once

#include <string_view>

namespace kanafix::texts {

// The Japanese of step `english`; null for a step the catalogue does not know.
const char* JapaneseFileStep(std::string_view english);
// The same for one of the platform's own reasons.
const char* JapaneseFileReason(std::string_view english);

}  // namespace kanafix::texts
