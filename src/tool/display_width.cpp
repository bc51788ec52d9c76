/*
 * Measures and shortens UTF-8 text by terminal columns instead of bytes. The text is first split
 * into characters, each with its byte range and its width of 0, 1 or 2 columns, and measuring and
 * cutting both walk that split. Shortening in the middle builds on both. No state is kept between
 * calls.
 */
#include "tool/display_width.h"

#include <cstdint>
#include <vector>

namespace kanafix::tool {
namespace {

struct Character {
    size_t offset;
    size_t length;
    int width;
};

bool IsWide(uint32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The characters of `text`; a byte that does not start a valid sequence is
// one character of one column.
std::vector<Character> Characters(std::string_view text) {
    std::vector<Character> characters;
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<uint8_t>(text[at]);
        // The lead byte's high bits give the sequence length; a stray continuation byte falls
        // through to 1.
        size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                      : (lead & 0xF8) == 0xF0   ? 4
                                                                : 1;
        uint32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : length == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
        for (size_t i = 1; i < length; ++i) {
            // A sequence cut off by the end of the text or by a wrong byte shrinks to its lead
            // byte alone, so the scan resumes at the very next byte.
            if (at + i >= text.size() || (static_cast<uint8_t>(text[at + i]) & 0xC0) != 0x80) {
                length = 1;
                code = lead;
                break;
            }
            // Each continuation byte adds six bits: E3 81 82 gives 3, then 0xC1, then 0x3042,
            // which is wide.
            code = (code << 6) | (static_cast<uint8_t>(text[at + i]) & 0x3Fu);
        }
        const bool combining = length > 1 && code >= 0x0300 && code <= 0x036F;
        characters.push_back({at, length, combining ? 0 : IsWide(code) ? 2 : 1});
        at += length;
    }
    return characters;
}

}  // namespace

int DisplayWidth(std::string_view text) {
    int width = 0;
    for (const Character& c : Characters(text)) {
        width += c.width;
    }
    return width;
}

std::string CutToWidth(std::string_view text, int columns) {
    int width = 0;
    size_t end = 0;
    for (const Character& c : Characters(text)) {
        if (width + c.width > columns) {
            break;
        }
        width += c.width;
        // The end moves only past whole characters, and a combining mark after the last one that
        // fits is kept, as it adds no width.
        end = c.offset + c.length;
    }
    return std::string(text.substr(0, end));
}

std::string ShortenMiddle(std::string_view text, int columns) {
    if (DisplayWidth(text) <= columns) {
        return std::string(text);
    }
    constexpr std::string_view kGap = "...";
    const int room = columns - static_cast<int>(kGap.size());
    // With three columns or fewer the gap would leave no room for text, so the start is cut
    // without it.
    if (room <= 0) {
        return CutToWidth(text, columns);
    }
    const std::vector<Character> characters = Characters(text);
    // The end keeps the larger half: it holds the file name.
    int tailRoom = room - room / 3;
    size_t tailStart = text.size();
    for (size_t i = characters.size(); i > 0; --i) {
        if (characters[i - 1].width > tailRoom) {
            break;
        }
        tailRoom -= characters[i - 1].width;
        tailStart = characters[i - 1].offset;
    }
    // The head gets what the tail really used up. For 20 columns the room is 17 and the tail may
    // take 12; if a wide character leaves it at 11, the head gets 6.
    const int headRoom = room - DisplayWidth(text.substr(tailStart));
    return CutToWidth(text, headRoom) + std::string(kGap) + std::string(text.substr(tailStart));
}

}  // namespace kanafix::tool
