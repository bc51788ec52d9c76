// Text at the Win32 boundary: the program keeps UTF-8 inside and calls the
// wide-character functions with UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kanafix::platform::win32 {

// UTF-8 to UTF-16; nullopt for text that is not valid UTF-8 (such a name
// cannot be handed to the system faithfully).
std::optional<std::wstring> Widen(std::string_view utf8);
// UTF-8 to UTF-16 for display: a byte that is not part of valid UTF-8
// becomes U+FFFD instead of failing the whole text.
std::wstring WidenLossy(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view wide);

// A path as the file functions take it: UTF-16, '/' written as '\', and
// the "\\?\" form once it is longer than the classic limit of 259
// characters (which that form lifts). nullopt when the text is not UTF-8.
std::optional<std::wstring> ApiPath(std::string_view utf8Path);
// The reverse: the "\\?\" (or "\\?\UNC\") prefix taken off, as UTF-8.
std::string PathFromApi(std::wstring_view apiPath);

}  // namespace kanafix::platform::win32
