// Machine services: what reads or changes the machine itself (drives and
// their types, the executable's path, the version, rights, restart, clock,
// random numbers, the temporary folder). This is the set tests replace to
// play another machine (tests/support's fake machine).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_types.h"

namespace kanafix::platform {

// Drive types, numbered as the system's drive-type query numbers them.
enum class DriveType : int {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

struct Drive {
    std::string root;  // the mount point with a trailing '/'
    DriveType type = DriveType::Unknown;

    friend bool operator==(const Drive&, const Drive&) = default;
};

// What the version query reports (the fields the version identification reads).
struct VersionInfo {
    uint32_t platformId = 0;
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    std::string servicePack;  // the service-pack text, possibly empty
};

// What a read of the machine's state file found.
enum class StateStatus {
    Ok,
    Missing,  // neither the state folder nor the file exists: nothing recorded yet
    Failed,   // it could not be read or written, or others may change it (`failure` says why)
};

// Longest state file read.
constexpr size_t kLargestStateFile = 4096;

class MachineServices {
public:
    virtual ~MachineServices() = default;

    // Full path of the running executable.
    virtual std::string ExecutablePath() = 0;
    // The drives in the order the system lists them; nullopt when unavailable.
    virtual std::optional<std::vector<Drive>> ListDrives() = 0;
    // Every folder a file system is mounted on, drives or not, each ending
    // with a separator, as the mount table says now; nullopt when the table
    // cannot be read. A walk needs to look at the file system of a
    // sub-folder before opening it only where one of these lies.
    virtual std::optional<std::vector<std::string>> MountPoints() { return std::nullopt; }
    // The version query with the given structure size (156 extended, 148
    // basic); false when the query fails.
    virtual bool QueryVersion(int structSize, VersionInfo& out) = 0;
    // True when the user runs with administrator rights in effect.
    virtual bool IsAdministrator() = 0;
    // Asks the system for a forced restart. Results are not reported.
    virtual void RequestRestart() = 0;
    // Calendar time in seconds since 1970 (the runtime's time function).
    virtual int64_t CurrentTime() = 0;
    // Next value of the runtime's unseeded pseudo-random generator.
    virtual int NextRandom() = 0;
    // The temporary folder, ending with '/'.
    virtual std::string TempFolder() = 0;
    // Converts a local calendar time to a file time.
    virtual FileTime LocalTimeToFileTime(int year, int month, int day, int hour, int minute,
                                         int second) = 0;

    // The folder of the machine's own state (what it has applied), ending
    // with a separator: /var/lib/kanafix/ on Linux, Kanafix under the
    // ProgramData folder on Windows. Tests play another machine by naming
    // another folder.
    virtual std::string StateFolder() = 0;
    // Reads the file `name` of the state folder whole (at most
    // kLargestStateFile bytes). The folder is reached without following a
    // link and held while the file is read; a folder or file that someone
    // other than its owner (an administrator, or this user) may change is
    // refused, as is anything but a regular file.
    virtual StateStatus ReadStateFile(const std::string& name, std::string& text, FileFailure& failure) = 0;
    // Writes the file `name` of the state folder in one step (a new file
    // put in place of the old one by a rename; the folder is made when
    // missing). Folder and file may be changed only by an administrator
    // (mode 0755 and 0644 owned by root; on Windows an access list of
    // Administrators and SYSTEM, readable by users).
    virtual StateStatus WriteStateFile(const std::string& name, std::string_view text, FileFailure& failure) = 0;
};

// The machine services in force.
MachineServices& Machine();

}  // namespace kanafix::platform
