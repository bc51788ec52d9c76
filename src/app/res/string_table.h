// The wizard's numbered texts (ids 101 to 116), UTF-8, with "\r\n" and "\n"
// line breaks and a printf-style %s where a font or file name goes. Free of
// any window system: the wizard and kanafix-tool show the same texts.
#pragma once

#include <string>

namespace kanafix::app {

constexpr int kFirstStringId = 101;
constexpr int kLastStringId = 116;

// The text of string `id`; an empty text for an id outside the table.
const char* LoadResourceString(int id);

// The text of string `id` with its %s filled with `argument`.
std::string FormatResourceString(int id, const std::string& argument);

}  // namespace kanafix::app
