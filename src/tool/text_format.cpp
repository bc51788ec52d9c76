#include "tool/text_format.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "tool/display_width.h"

namespace kanafix::tool {
namespace {

constexpr uint32_t kFixedOne = 0x10000;

std::string HexByte(const char* prefix, uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "%s%02X", prefix, byte);
    return text;
}

// Length of the valid UTF-8 sequence at the start of `bytes`, 0 when there is none.
size_t Utf8SequenceLength(std::span<const uint8_t> bytes) {
    const uint8_t lead = bytes[0];
    size_t length = 0;
    uint32_t codePoint = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kLeast[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

std::string FixedDecimal(uint32_t value) {
    const uint32_t whole = value >> 16;
    const uint32_t fraction = value & 0xFFFF;
    // Five decimals always tell two 16.16 values apart (1/65536 > 10^-5).
    uint64_t scale = 10;
    for (int digits = 1; digits <= 5; ++digits, scale *= 10) {
        const uint64_t decimal = (uint64_t{fraction} * scale + kFixedOne / 2) / kFixedOne;
        const uint64_t back = (decimal * kFixedOne + scale / 2) / scale;
        if (decimal < scale && back == fraction) {
            char text[32];
            std::snprintf(text, sizeof text, "%" PRIu32 ".%0*" PRIu64, whole, digits, decimal);
            return text;
        }
    }
    return std::to_string(whole);  // not reached
}

std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08" PRIX32, value);
    return text;
}

std::string FixedWithHex(uint32_t value) {
    return Hex32(value) + " (" + FixedDecimal(value) + ")";
}

// A backslash is escaped where it may be part of a name; on Windows it is
// the path separator (and can be in no name), so it is shown as it is.
#ifdef _WIN32
constexpr bool kEscapeBackslash = false;
#else
constexpr bool kEscapeBackslash = true;
#endif

std::string PrintableText(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t byte = bytes[i];
        const size_t sequence = Utf8SequenceLength(bytes.subspan(i));
        // U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F.
        const bool c1 = sequence == 2 && byte == 0xC2 && bytes[i + 1] < 0xA0;
        if (sequence == 0 || c1 || byte < 0x20 || byte == 0x7F || (byte == '\\' && kEscapeBackslash)) {
            const size_t count = c1 ? 2 : 1;
            for (size_t k = 0; k < count; ++k) {
                out += HexByte("\\x", bytes[i + k]);
            }
            i += count;
            continue;
        }
        out.append(reinterpret_cast<const char*>(bytes.data() + i), sequence);
        i += sequence;
    }
    return out;
}

std::string PrintableText(const std::string& text) {
    return PrintableText(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string JsonString(std::span<const uint8_t> bytes) {
    std::string out = "\"";
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t byte = bytes[i];
        const size_t sequence = Utf8SequenceLength(bytes.subspan(i));
        // A byte that is not part of valid UTF-8 becomes the four characters
        // \xNN, and so does a backslash that would read as the start of one:
        // replacing every \xNN by its byte gives back the exact name.
        const bool escapedBackslash = byte == '\\' && i + 1 < bytes.size() && bytes[i + 1] == 'x';
        if (sequence == 0 || escapedBackslash) {
            out += HexByte("\\\\x", byte);
            ++i;
            continue;
        }
        if (sequence > 1) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), sequence);
        } else if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += HexByte("\\u00", byte);
        } else {
            out += static_cast<char>(byte);
        }
        i += sequence;
    }
    out += '"';
    return out;
}

std::string JsonString(const std::string& text) {
    return JsonString(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<std::string> WrapToWidth(const std::string& text, int columns) {
    // The pieces a line may break between: a run of narrow characters (a
    // word), one wide character, or a space.
    std::vector<std::string> pieces;
    bool inWord = false;  // the last piece is a word that may grow
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<uint8_t>(text[at]);
        const size_t length = std::min(text.size() - at, size_t{lead < 0x80 ? 1u : (lead & 0xE0) == 0xC0 ? 2u
                                                                              : (lead & 0xF0) == 0xE0   ? 3u
                                                                                                        : 4u});
        const std::string character = text.substr(at, length);
        at += length;
        const bool wide = DisplayWidth(character) > 1;
        // Closing punctuation stays with what it closes.
        const bool closing = character == "\xE3\x80\x81" || character == "\xE3\x80\x82" ||
                             character == "\xEF\xBC\x89" || character == "\xE3\x80\x8D";
        if (closing && !pieces.empty() && pieces.back() != " ") {
            pieces.back() += character;
            inWord = false;
        } else if (character == " " || wide || !inWord) {
            pieces.push_back(character);
            inWord = character != " " && !wide;
        } else {
            pieces.back() += character;
        }
    }
    std::vector<std::string> lines;
    std::string line;
    int width = 0;
    bool space = false;
    for (const std::string& piece : pieces) {
        if (piece == " ") {
            space = !line.empty();
            continue;
        }
        const int pieceWidth = DisplayWidth(piece);
        if (!line.empty() && width + (space ? 1 : 0) + pieceWidth > columns) {
            lines.push_back(line);
            line.clear();
            width = 0;
            space = false;
        }
        if (space) {
            line += ' ';
            ++width;
            space = false;
        }
        line += piece;
        width += pieceWidth;
    }
    if (!line.empty() || lines.empty()) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace kanafix::tool
