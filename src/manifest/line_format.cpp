/*
 * Writes field bytes as text that cannot contain the format's reserved bytes, and reads them back.
 * Writer and strict reader both ask MustEscape, so they agree on the one spelling of each value. A
 * reader has to split a line before unescaping its fields, since an unescaped field may contain
 * the separator again.
 */
#include "manifest/line_format.h"

namespace kanafix::lineformat {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool MustEscape(unsigned char byte, Escaping escaping) {
    if (byte == '%') {
        return true;
    }
    // The byte must be unsigned here: as a negative char, 0xE3 would fall below 0x20 and be
    // escaped, though this mode leaves non-ASCII bytes as they are.
    if (escaping == Escaping::ControlBytes) {
        return byte < 0x20 || byte == 0x7F;
    }
    return byte < '!' || byte > '~';
}

// Lower-case digits are refused in lenient reading too, so "%2f" is malformed.
int UpperHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view bytes, Escaping escaping) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (MustEscape(byte, escaping)) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
}

std::string Escaped(std::string_view bytes, Escaping escaping) {
    std::string out;
    AppendEscaped(out, bytes, escaping);
    return out;
}

std::optional<std::string> Unescaped(std::string_view text, Escaping escaping, bool strict) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            if (strict && MustEscape(static_cast<unsigned char>(text[i]), escaping)) {
                return std::nullopt;
            }
            bytes += text[i];
            continue;
        }
        // Guards the reads at i + 1 and i + 2; `i` is below the size, so the subtraction cannot
        // wrap.
        if (text.size() - i < 3) {
            return std::nullopt;  // '%' needs two hex digits after it
        }
        const int high = UpperHexValue(text[i + 1]);
        const int low = UpperHexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        const auto decoded = static_cast<unsigned char>(high * 16 + low);
        if (strict && !MustEscape(decoded, escaping)) {
            return std::nullopt;  // an escape of a byte written as itself
        }
        bytes += static_cast<char>(decoded);
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    return bytes;
}

// Gives at least one field: an empty line yields one empty field, and "a,,b" split at ',' yields
// "a", "" and "b". The views point into the line's own storage, which must outlive them.
std::vector<std::string_view> SplitFields(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    for (;;) {
        const size_t at = line.find(separator);
        fields.push_back(line.substr(0, at));
        if (at == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(at + 1);
    }
}

}  // namespace kanafix::lineformat
