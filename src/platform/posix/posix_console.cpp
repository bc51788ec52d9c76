/*
 * Writes straight to the process's standard descriptors and gives fixed answers to the other
 * console questions.
 */
#include <cerrno>
#include <unistd.h>

#include "platform/console.h"

namespace kanafix::platform {

bool WriteStandardStream(int stream, std::string_view utf8) {
    // Any number other than 2 means standard output.
    const int fd = stream == 2 ? STDERR_FILENO : STDOUT_FILENO;
    while (!utf8.empty()) {
        const ssize_t written = ::write(fd, utf8.data(), utf8.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        // A pipe may accept part of the text; the loop goes on with the rest.
        utf8.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Files and pipes get UTF-8 here already; no character is ever escaped.
void UseUtf8(int) {}

bool TakeEscapeNotice() {
    return false;
}

bool UserInterfaceIsJapanese() {
    return false;
}

bool ConsoleIsOwnedByProgram() {
    return false;
}

void WaitForKey() {}

}  // namespace kanafix::platform
