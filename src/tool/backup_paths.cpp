/*
 * Maps an installed font's path to that of its backup copy and back. The two directions mirror
 * each other, so a change to the suffix or the drive-letter step belongs in both.
 */
#include "tool/backup_paths.h"

#include <string_view>

#include "platform/platform.h"

namespace kanafix::tool {

std::string BackupPathFor(const std::string& backupFolder, const std::string& fontPath) {
    std::string relative = fontPath;
    if (relative.size() >= 2 && relative[1] == ':') {
        relative.erase(1, 1);  // the drive letter becomes the first folder
    }
    return platform::JoinPath(backupFolder, relative) + kBackupSuffix;
}

std::string InstalledPathFor(std::string relative) {
    const std::string_view suffix = kBackupSuffix;
    // With <=, a name that is nothing but the suffix is refused too.
    if (relative.size() <= suffix.size() || !std::string_view(relative).ends_with(suffix)) {
        return {};
    }
    relative.resize(relative.size() - suffix.size());
    const char separator = platform::PathSeparator();
    // C\Windows\a.otf becomes C:\Windows\a.otf.
    if (separator == '\\' && relative.size() >= 2 && relative[1] == separator) {
        return relative.substr(0, 1) + ":" + relative.substr(1);
    }
    return separator + relative;
}

}  // namespace kanafix::tool
