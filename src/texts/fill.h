// Putting a name, or printf-style values, into a text.
#pragma once

#include <string>

namespace kanafix::texts {

// `format` with its first "%s" replaced by `argument`; a text without "%s"
// is returned unchanged. Only the format is searched, so an argument that
// itself holds "%s" is put in as it is.
std::string FillText(const char* format, const std::string& argument);

// printf-style formatting into a string. GCC's printf archetype means the
// Microsoft one on mingw-w64; gnu_printf is the C99 family the Windows build
// uses (clang knows only printf).
#if defined(__clang__)
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
#else
std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
#endif

}  // namespace kanafix::texts
