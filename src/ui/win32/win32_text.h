// Text at the API boundary: the framework speaks UTF-8, Windows UTF-16. The
// conversion is the platform layer's (one converter for the program); text
// shown in a window is converted lossily, so a stray byte shows as U+FFFD.
#pragma once

#include <string>

#include "platform/win32/win32_text.h"

namespace kanafix::ui::win32 {

using platform::win32::Narrow;
using platform::win32::WidenLossy;

// A lone line feed becomes carriage return and line feed, as an edit
// control breaks lines only there; "\r\n" stays as it is.
std::string WithEditLineBreaks(const std::string& text);

}  // namespace kanafix::ui::win32
