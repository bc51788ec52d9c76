// Text forms shared by the kanafix-tool reports: 16.16 fixed-point numbers,
// byte strings made safe for a terminal, and JSON string literals.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "texts/fill.h"

namespace kanafix::tool {

// The shortest decimal that reads back as the same 16.16 value, with at
// least one decimal: 0x00028000 -> "2.5", 0x00010000 -> "1.0".
std::string FixedDecimal(uint32_t value);
// "0x00028000 (2.5)".
std::string FixedWithHex(uint32_t value);
// "0x%08X".
std::string Hex32(uint32_t value);

// The bytes as they are, except control characters (C0, DEL and C1), bytes
// that are not valid UTF-8, and backslashes (not on Windows, where they
// separate folders), which are written as \xNN: a name from a file or
// folder can never move the cursor or change the terminal.
std::string PrintableText(std::span<const uint8_t> bytes);
std::string PrintableText(const std::string& text);

// A JSON string literal with its quotes, lossless for any bytes: valid UTF-8
// is kept; every byte that is not part of valid UTF-8, and a backslash
// followed by "x", is written as the text \xNN (two upper-case hex digits),
// so a reader gets the exact bytes back by replacing each \xNN, from left to
// right, with the byte NN.
std::string JsonString(std::span<const uint8_t> bytes);
std::string JsonString(const std::string& text);

// `text` cut into lines of at most `columns` display columns: between words,
// and between wide (Japanese) characters, never before the closing
// punctuation that belongs to the character before it. A word wider than a
// line gets a line of its own. One line per element, without "\n".
std::vector<std::string> WrapToWidth(const std::string& text, int columns);

// printf-style formatting into a string.
using texts::Format;

}  // namespace kanafix::tool
