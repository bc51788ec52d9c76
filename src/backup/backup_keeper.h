// Keeps the copies `revise --backup DIR` makes. DIR is resolved once (links
// in the path the administrator gave are followed) and then held open; the
// folders below it are made and opened through that hold, never by path, and
// each copy is written in one step (an unnamed file, linked into place when
// whole). After each copy its entry is written the same way, a small file of
// its own in DIR's record (see backup_record.h), so a run stopped at any
// point leaves whole copies and a record of them, and keeping a copy costs
// what that copy and its entry cost, however many were kept before. Each
// run keeps its copies in a folder of its own in DIR, named when the keeper
// is made and made with the first copy, so no run replaces the copy of an
// earlier one (see backup_record.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "revise/font_reviser.h"
#include "backup/backup_record.h"

namespace kanafix::backup {

class BackupKeeper {
public:
    // `folder`: DIR as given on the command line.
    explicit BackupKeeper(std::string folder);

    // The path of this run's folder below DIR (for messages).
    std::string RunFolder() const;

    // Keeps `font` (the bytes the engine read) as its copy below DIR and
    // records it; false, with `failure` filled, when either fails.
    bool Keep(const revise::InstalledCopy& font, platform::FileFailure& failure);

private:
    bool OpenBackupFolder(platform::FileFailure& failure);

    std::string given_;
    std::string run_;  // the name of this run's folder in DIR
    std::unique_ptr<platform::OpenFolder> folder_;   // this run's folder
    std::unique_ptr<platform::OpenFolder> entries_;  // the folder of entry files in it
};

// Opens the existing folder `given` for the backups: resolved once, then
// held; null (with `failure` filled) when it cannot be opened.
std::unique_ptr<platform::OpenFolder> OpenResolvedFolder(const std::string& given,
                                                         platform::FileFailure& failure);

}  // namespace kanafix::backup
