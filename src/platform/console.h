// The standard streams of a command-line program, UTF-8 inside. On Linux
// every stream gets the UTF-8 bytes as they are. On Windows a console shows
// the text as characters, and a file or pipe gets the encoding the system's
// own command-line tools write (the console's output code page when the
// program has a console, else the ANSI code page) with CR LF line ends, as
// those tools write, unless UTF-8 was chosen (then the text goes as it is).
// Linux: lines end with '\n'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kanafix::platform {

// Writes to standard output (1) or standard error (2); false on an error.
// On a Windows console the text is shown through the wide-character console
// functions; a multibyte character cut between two writes is kept back
// until the next write completes it. The redraw sequences the tool writes
// on a terminal (ESC [ n A: cursor up, ESC [ 2 K: erase the line) work on
// every Windows console: the console interprets them where it can, and
// they are carried out through the console functions where it cannot.
bool WriteStandardStream(int stream, std::string_view utf8);

// Makes a file or pipe on standard output (1) or error (2) get UTF-8 from
// now on, whatever the code page. Linux: always so already.
void UseUtf8(int stream);

// True once after a character that the code page of a file or pipe cannot
// hold was written as an escape (\uXXXX, \UXXXXXXXX); the caller says so.
bool TakeEscapeNotice();

// True when the user's interface language is Japanese. Windows: the
// user's display language; Linux: false (the locale variables decide).
bool UserInterfaceIsJapanese();

// True when the program has a console of its own, which Windows made for
// it because it was started from Explorer rather than from a console; it
// goes away as soon as the program ends. Linux: false.
bool ConsoleIsOwnedByProgram();

// Waits until a key is pressed on the console (nothing without one).
void WaitForKey();

#ifdef _WIN32
// The arguments of wmain as UTF-8, without the program name.
std::vector<std::string> ArgumentsFromWide(int argc, wchar_t** argv);
#endif

}  // namespace kanafix::platform
