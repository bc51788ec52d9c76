// The wizard's numbered texts (ids 101 to 116), UTF-8, with a printf-style %s
// where a font or file name goes. The Japanese texts are the wizard's own,
// with its "\r\n" and "\n" line breaks; kanafix-tool shows the same messages
// in the user's language.
#pragma once

#include <string>

#include "texts/language.h"

namespace kanafix::texts {

constexpr int kFirstStringId = 101;
constexpr int kLastStringId = 116;

// The Japanese text of string `id`, as the wizard shows it; an empty text
// for an id outside the table.
const char* LoadResourceString(int id);

// The Japanese text of string `id` with its %s filled with `argument`.
std::string FormatResourceString(int id, const std::string& argument);

// The text of string `id` in `language`; empty for an id outside the table.
const char* StringTableText(int id, Language language);

// The same with its %s filled with `argument`.
std::string FormatStringTableText(int id, Language language, const std::string& argument);

}  // namespace kanafix::texts
