// Text forms shared by the kanafix-tool reports: 16.16 fixed-point numbers,
// byte strings made safe for a terminal, and JSON string literals.
#pragma once

#include <cstdint>
#include <span>
#include <string>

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

// A JSON string literal with its quotes. Valid UTF-8 is kept; every byte that
// is not part of valid UTF-8 becomes U+FFFD.
std::string JsonString(std::span<const uint8_t> bytes);
std::string JsonString(const std::string& text);

// printf-style formatting into a string.
using texts::Format;

}  // namespace kanafix::tool
