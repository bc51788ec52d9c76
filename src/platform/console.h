// The standard streams of a command-line program, UTF-8 inside: a console
// shows the text as characters, a file or pipe gets the UTF-8 bytes as they
// are (lines end with '\n' on every system).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kanafix::platform {

// Writes to standard output (1) or standard error (2); false on an error.
// On a Windows console the text is shown through the wide-character console
// functions; a multibyte character cut between two writes is kept back
// until the next write completes it.
bool WriteStandardStream(int stream, std::string_view utf8);

#ifdef _WIN32
// The arguments of wmain as UTF-8, without the program name.
std::vector<std::string> ArgumentsFromWide(int argc, wchar_t** argv);
#endif

}  // namespace kanafix::platform
