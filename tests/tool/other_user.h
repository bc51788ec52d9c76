// Root's runs over folders that another user owns: that user is nobody
// (65534), acted as through setpriv. POSIX only.
#pragma once

#ifndef _WIN32
#include <sys/types.h>
#include <unistd.h>

#include <string>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace kanafix::testing {

constexpr uid_t kOtherUser = 65534;

// Why a test of root against another user cannot run here, or empty.
inline std::string OtherUserUnavailable() {
    if (::geteuid() != 0) {
        return "needs root (to run as root over another user's folders)";
    }
    if (::access("/usr/bin/setpriv", X_OK) != 0) {
        return "needs setpriv to act as the second user";
    }
    return {};
}

// Runs the shell command `command` as the other user; its output goes to
// files in `scratch`.
inline ProgramResult AsOtherUser(const TempDir& scratch, const std::string& command) {
    return RunProgram("/usr/bin/setpriv",
                      {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh", "-c", command}, {},
                      scratch.Join("user.out"), scratch.Join("user.err"));
}

}  // namespace kanafix::testing
#endif
