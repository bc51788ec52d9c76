// The line format the host folder's manifest and the backup record share:
// lines of fields, each field's bytes written as they are except those the
// format cannot hold, which are written as '%' and two upper-case hex digits
// ('%' itself always so).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kanafix::lineformat {

// Which bytes a format writes as escapes, '%' among them in both.
enum class Escaping {
    ControlBytes,        // bytes below 0x20 and 0x7F: separators and line ends
    AllButVisibleAscii,  // every byte outside '!'..'~': spaces and non-ASCII too
};

// `bytes` as the format writes them, added to `out`.
void AppendEscaped(std::string& out, std::string_view bytes, Escaping escaping);
std::string Escaped(std::string_view bytes, Escaping escaping);

// The bytes `text` stands for; nullopt when an escape is malformed. A strict
// reading also refuses a byte written as itself that the format escapes and
// an escape of a byte it does not, so that each value has one spelling.
std::optional<std::string> Unescaped(std::string_view text, Escaping escaping, bool strict);

// The fields of `line` between each `separator`, empty ones included.
std::vector<std::string_view> SplitFields(std::string_view line, char separator);

}  // namespace kanafix::lineformat
