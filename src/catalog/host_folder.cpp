#include "catalog/host_folder.h"

#include "platform/paths.h"
#include "platform/platform.h"

// Set by the build for the copies it installs (see the top-level CMakeLists).
#ifndef KANAFIX_INSTALLED_PROGRAM_FOLDER
#define KANAFIX_INSTALLED_PROGRAM_FOLDER ""
#endif
#ifndef KANAFIX_INSTALLED_HOST_FOLDER
#define KANAFIX_INSTALLED_HOST_FOLDER ""
#endif

namespace kanafix::catalog {

const InstalledLayout& ConfiguredInstalledLayout() {
    static const InstalledLayout layout{KANAFIX_INSTALLED_PROGRAM_FOLDER, KANAFIX_INSTALLED_HOST_FOLDER};
    return layout;
}

std::string HostFolderFor(const std::string& executablePath, const InstalledLayout& layout) {
    const std::string folder = platform::FolderOf(executablePath);
    if (folder.empty()) {
        return {};
    }
    // The executable's path is the system's resolved one (no links, no
    // doubled separators), so comparing the texts is enough.
    if (!layout.programFolder.empty() && !layout.hostFolder.empty() &&
        folder == platform::WithTrailingSeparator(layout.programFolder)) {
        return platform::WithTrailingSeparator(layout.hostFolder);
    }
    return platform::WithTrailingSeparator(platform::JoinPath(folder, "host"));
}

std::string DefaultHostFolder() {
    return HostFolderFor(platform::Machine().ExecutablePath(), ConfiguredInstalledLayout());
}

}  // namespace kanafix::catalog
