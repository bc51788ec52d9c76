// Where the programs take their revision files from when no folder is given.
// A copy installed by the package reads the system's host folder (the
// administrator puts the vendor's files there, apart from the programs);
// any other copy (a build, an unpacked archive) reads the `host` folder
// beside its executable.
#pragma once

#include <string>

namespace kanafix::catalog {

// The folders of an installed copy, fixed when the build is configured.
// Both empty in a build that is never installed that way (Windows).
struct InstalledLayout {
    std::string programFolder;  // where the installed programs live
    std::string hostFolder;     // the host folder they read
};

// The layout this build was configured with.
const InstalledLayout& ConfiguredInstalledLayout();

// The host folder of a program at `executablePath`, ending with a separator:
// the layout's host folder when the program lies directly in the layout's
// program folder, else `host` beside the executable; empty when the
// executable's path is unknown.
std::string HostFolderFor(const std::string& executablePath, const InstalledLayout& layout);

// The host folder of the running program under the configured layout.
std::string DefaultHostFolder();

}  // namespace kanafix::catalog
