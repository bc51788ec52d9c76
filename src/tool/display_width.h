// Columns a UTF-8 text takes on a terminal: East Asian wide and fullwidth
// characters take two, others one. Texts are cut only between characters.
#pragma once

#include <string>
#include <string_view>

namespace kanafix::tool {

int DisplayWidth(std::string_view text);

// The longest start of `text` that fits in `columns`.
std::string CutToWidth(std::string_view text, int columns);

// `text` itself when it fits in `columns`, else its start and its end with
// "..." between them, together no wider than `columns` (for paths, whose
// start and file name matter most).
std::string ShortenMiddle(std::string_view text, int columns);

}  // namespace kanafix::tool
