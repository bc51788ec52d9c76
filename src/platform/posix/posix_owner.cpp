// Who may change a file: the owner and the mode as the system keeps them.
#include <unistd.h>

#include "platform/posix/posix_platform.h"

namespace kanafix::platform {

bool PosixFiles::OnlyThisUserMayChange(const FileAttributes& attributes) {
    return attributes.owner == static_cast<uint32_t>(::geteuid()) && (attributes.mode & 022) == 0;
}

}  // namespace kanafix::platform
