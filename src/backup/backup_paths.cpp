#include "backup/backup_paths.h"

#include "platform/platform.h"

namespace kanafix::backup {

std::string BackupPathFor(const std::string& backupFolder, const std::string& fontPath) {
    std::string relative = fontPath;
    if (relative.size() >= 2 && relative[1] == ':') {
        relative.erase(1, 1);  // the drive letter becomes the first folder
    }
    return platform::JoinPath(backupFolder, relative) + kBackupSuffix;
}

std::vector<std::string> BackupNamesFor(const std::string& fontPath) {
    const std::string relative = BackupPathFor("", fontPath);
    std::vector<std::string> names;
    std::string name;
    for (const char c : relative) {
        if (platform::IsPathSeparator(c)) {
            if (!name.empty()) {
                names.push_back(name);
            }
            name.clear();
        } else {
            name += c;
        }
    }
    names.push_back(name);  // the copy, never empty: it ends with the suffix
    return names;
}

}  // namespace kanafix::backup
