// Putting a name, or printf-style values, into a text.
#pragma once

#include <string>

namespace kanafix::texts {

// `format` with its first argument ("%s" or "%1$s") filled with `argument`;
// a text without one is returned unchanged, and a later hole stays as it
// is. Only the format is searched, so an argument that itself holds "%s"
// is put in as it is.
std::string FillText(const char* format, const std::string& argument);

// printf-style formatting into a string, with argument positions ("%2$s"),
// the same on every system (texts/format_text.h). GCC's printf archetype
// means the Microsoft one on mingw-w64; gnu_printf is the C99 family that
// this formatting follows (clang knows only printf).
#if defined(__clang__)
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
#else
std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
#endif

}  // namespace kanafix::texts
