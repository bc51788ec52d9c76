// Text at the API boundary: the framework speaks UTF-8, Windows UTF-16.
#pragma once

#include <string>

namespace kanafix::ui::win32 {

std::wstring ToWide(const std::string& text);
std::string FromWide(const std::wstring& text);
std::string FromWide(const wchar_t* text, int length);

// A lone line feed becomes carriage return and line feed, as an edit
// control breaks lines only there; "\r\n" stays as it is.
std::string WithEditLineBreaks(const std::string& text);

}  // namespace kanafix::ui::win32
