// Services that read or change the machine itself: executable path, version,
// rights, restart, clock, random numbers, temporary folder, local time.
#include <spawn.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "platform/posix/posix_platform.h"

extern char** environ;

namespace kanafix::platform {
namespace {

// What a POSIX system reports for itself: the multi-user platform at a
// current version, so the version check accepts it.
constexpr uint32_t kMultiUserPlatform = 2;
constexpr uint32_t kCurrentMajorVersion = 10;
constexpr uint32_t kCurrentMinorVersion = 0;

// The two structure sizes of the version query (extended and basic).
constexpr int kExtendedQuerySize = 156;
constexpr int kBasicQuerySize = 148;

}  // namespace

std::string PosixMachine::ExecutablePath() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            return std::string();
        }
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2);  // possibly cut short: try a larger buffer
    }
}

bool PosixMachine::QueryVersion(int structSize, VersionInfo& out) {
    if (structSize != kExtendedQuerySize && structSize != kBasicQuerySize) {
        return false;
    }
    utsname name{};
    if (::uname(&name) != 0) {
        return false;
    }
    out = VersionInfo{kMultiUserPlatform, kCurrentMajorVersion, kCurrentMinorVersion, std::string()};
    return true;
}

bool PosixMachine::IsAdministrator() {
    return ::geteuid() == 0;
}

void PosixMachine::RequestRestart() {
    // Run directly, no shell, from fixed places rather than through $PATH.
    // The result is not waited for: the program ends right after asking.
    char program[] = "systemctl";
    char verb[] = "reboot";
    char* const argv[] = {program, verb, nullptr};
    for (const char* path : {"/usr/bin/systemctl", "/bin/systemctl"}) {
        pid_t child = 0;
        if (::access(path, X_OK) == 0 && ::posix_spawn(&child, path, nullptr, nullptr, argv, environ) == 0) {
            return;
        }
    }
}

int64_t PosixMachine::CurrentTime() {
    return static_cast<int64_t>(std::time(nullptr));
}

int PosixMachine::NextRandom() {
    return std::rand();  // never seeded, as the temporary names expect
}

std::string PosixMachine::TempFolder() {
    const char* configured = std::getenv("TMPDIR");
    std::string folder = configured != nullptr && configured[0] != '\0' ? configured : "/tmp";
    if (folder.back() != '/') {
        folder.push_back('/');
    }
    return folder;
}

FileTime PosixMachine::LocalTimeToFileTime(int year, int month, int day, int hour, int minute,
                                            int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;  // let the time zone rules decide
    return static_cast<FileTime>(std::mktime(&local));
}

}  // namespace kanafix::platform
