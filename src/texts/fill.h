// Putting a name into a text.
#pragma once

#include <string>

namespace kanafix::texts {

// `format` with its first "%s" replaced by `argument`; a text without "%s"
// is returned unchanged. Only the format is searched, so an argument that
// itself holds "%s" is put in as it is.
std::string FillText(const char* format, const std::string& argument);

}  // namespace kanafix::texts
