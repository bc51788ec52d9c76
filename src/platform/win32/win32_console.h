// The pieces of the Windows standard streams that tests drive on a console
// and in code pages of their own choosing.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/windows_api.h"

namespace kanafix::platform::win32 {

// Turns on the console's own interpretation of escape sequences for
// `console` (a screen buffer), remembering the mode it had: RestoreConsoleModes
// puts every changed mode back. True when the console is seen to interpret
// them now (a probe at the cursor that leaves nothing behind); a console
// that refuses the mode, or takes it and still shows the sequences, gives
// false.
bool EnableVirtualTerminal(HANDLE console);
void RestoreConsoleModes();

// Writes `text` to a console screen buffer. With `carryOutRedraws`, the
// sequences ESC [ n A (cursor up n lines, 1 without n) and ESC [ n K (erase
// the line: 0 or nothing from the cursor on, 1 up to it, 2 all of it) are
// done through the console functions; any other CSI sequence is dropped.
// Without it the text goes to the console as it is.
bool WriteConsoleChars(HANDLE console, std::wstring_view text, bool carryOutRedraws);

// `text` in code page `codePage` (65001: UTF-8). A character the code page
// cannot hold exactly, with no best-fit replacement, is written as \uXXXX
// (\UXXXXXXXX beyond the BMP) and `escaped` is set.
std::string EncodeForCodePage(std::wstring_view text, unsigned codePage, bool& escaped);

}  // namespace kanafix::platform::win32
