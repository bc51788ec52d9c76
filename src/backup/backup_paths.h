// Where `revise --backup DIR` keeps the copy of an installed font, and back:
// the font's whole path below DIR, with a suffix. "/usr/share/fonts/a.otf"
// is kept as "DIR/usr/share/fonts/a.otf.kanafix-backup"; on Windows
// "C:\Windows\Fonts\a.otf" as "DIR\C\Windows\Fonts\a.otf.kanafix-backup".
// The suffix keeps a later search of the drives from taking the copies for
// installed fonts and revising them.
#pragma once

#include <string>
#include <vector>

namespace kanafix::backup {

constexpr char kBackupSuffix[] = ".kanafix-backup";

std::string BackupPathFor(const std::string& backupFolder, const std::string& fontPath);

// The same place as the names of the folders below DIR and the copy's own
// name last ("usr", "share", "fonts", "a.otf.kanafix-backup").
std::vector<std::string> BackupNamesFor(const std::string& fontPath);

}  // namespace kanafix::backup
