// The size of the terminal a standard stream writes to.
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/posix/posix_platform.h"

namespace kanafix::platform {

int PosixProcess::TerminalColumns(int stream) {
    winsize size {};
    if (::isatty(stream) != 1 || ::ioctl(stream, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

}  // namespace kanafix::platform
