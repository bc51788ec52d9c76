#include "tool/roots_as_drives.h"

namespace kanafix::tool {

RootsAsDrives::RootsAsDrives(platform::Platform& inner, const std::vector<std::string>& roots)
    : inner_(inner) {
    for (std::string root : roots) {
        if (std::optional<std::string> resolved = inner_.ResolvePath(root)) {
            root = *resolved;
        }
        if (root.empty() || root.back() != '/') {
            root += '/';
        }
        drives_.push_back({root, platform::DriveType::Fixed});
    }
}

}  // namespace kanafix::tool
