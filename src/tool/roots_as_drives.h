// Machine services that answer the drive list with folders given on the
// command line, each as a fixed drive in the order given, and pass every
// other service on to the machine services that were in force. Each folder is resolved once
// (links above it included, the user's own choice); the walk below it then
// follows no link. Used by `search` and
// `revise` when ROOT... arguments are given.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace kanafix::tool {

class RootsAsDrives : public platform::MachineServices {
public:
    RootsAsDrives(platform::MachineServices& inner, const std::vector<std::string>& roots);

    std::optional<std::vector<platform::Drive>> ListDrives() override { return drives_; }

    std::string ExecutablePath() override { return inner_.ExecutablePath(); }
    bool QueryVersion(int structSize, platform::VersionInfo& out) override {
        return inner_.QueryVersion(structSize, out);
    }
    bool IsAdministrator() override { return inner_.IsAdministrator(); }
    void RequestRestart() override { inner_.RequestRestart(); }
    int64_t CurrentTime() override { return inner_.CurrentTime(); }
    int NextRandom() override { return inner_.NextRandom(); }
    std::string TempFolder() override { return inner_.TempFolder(); }
    platform::FileTime LocalTimeToFileTime(int year, int month, int day, int hour, int minute,
                                           int second) override {
        return inner_.LocalTimeToFileTime(year, month, day, hour, minute, second);
    }

private:
    platform::MachineServices& inner_;
    std::vector<platform::Drive> drives_;
};

}  // namespace kanafix::tool
