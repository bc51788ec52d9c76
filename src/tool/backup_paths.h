// Where `revise --backup DIR` keeps the copy of an installed font, and back:
// the font's whole path below DIR, with a suffix. "/usr/share/fonts/a.otf"
// is kept as "DIR/usr/share/fonts/a.otf.kanafix-backup"; on Windows
// "C:\Windows\Fonts\a.otf" as "DIR\C\Windows\Fonts\a.otf.kanafix-backup".
// The suffix keeps a later search of the drives from taking the copies for
// installed fonts and revising them.
#pragma once

#include <string>

namespace kanafix::tool {

constexpr char kBackupSuffix[] = ".kanafix-backup";

std::string BackupPathFor(const std::string& backupFolder, const std::string& fontPath);

// The installed font's path for a copy at `relative` below the backup
// folder (its path from there, separated by the system's separator); empty
// when `relative` is not a kept copy (no suffix).
std::string InstalledPathFor(std::string relative);

}  // namespace kanafix::tool
