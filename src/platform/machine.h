// Machine services: what reads or changes the machine itself (drives and
// their types, the executable's path, the version, rights, restart, clock,
// random numbers, the temporary folder). This is the set tests replace to
// play another machine (tests/support's fake machine).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

class MachineServices {
public:
    virtual ~MachineServices() = default;

    // Full path of the running executable.
    virtual std::string ExecutablePath() = 0;
    // The drives in the order the system lists them; nullopt when unavailable.
    virtual std::optional<std::vector<Drive>> ListDrives() = 0;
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
};

// The machine services in force.
MachineServices& Machine();

}  // namespace kanafix::platform
