/*
 * Builds the drive list once, in the constructor; ListDrives later hands out copies of it.
 */
#include "tool/roots_as_drives.h"

#include "platform/paths.h"

namespace kanafix::tool {

RootsAsDrives::RootsAsDrives(platform::MachineServices& inner, const std::vector<std::string>& roots)
    : inner_(inner) {
    for (std::string root : roots) {
        // A root that does not resolve stays as it was typed.
        if (std::optional<std::string> resolved = platform::Files().ResolvePath(root)) {
            root = *resolved;
        }
        // An empty root becomes the separator alone.
        if (root.empty()) {
            root = std::string(1, platform::kPathSeparator);
        }
        drives_.push_back({platform::WithTrailingSeparator(root), platform::DriveType::Fixed});
    }
}

}  // namespace kanafix::tool
