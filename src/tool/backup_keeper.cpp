/*
 * Keeps copies of installed fonts in a backup folder, with a record of where each font belongs and
 * its owner, group and mode. The first Keep opens the folder through OpenBackupFolder, which makes
 * what is missing of its path and reads an existing record into `entries_`; later calls reuse
 * `folder_`. Each Keep writes the copy, then the whole record, and changes `entries_` only when
 * both are written.
 */
#include "tool/backup_keeper.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tool/backup_paths.h"

namespace kanafix::tool {
namespace {

constexpr char kOthersMayChange[] = "other users may change it";

// `path` without separators at its end (a root keeps its own).
std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && platform::IsPathSeparator(path.back())) {
        path.pop_back();
    }
    return path;
}

// The result is false in every case, so a caller can fill `failure` and return in one statement.
bool Refuse(platform::FileFailure& failure, const char* step, const std::string& reason) {
    failure = {step, reason};
    return false;
}

}  // namespace

// Resolves `given` first and opens the resolved path, so OpenFolderNoLinks is not handed the links
// that `given` may go through. Null on failure; a path that does not resolve is reported as
// ENOENT.
std::unique_ptr<platform::OpenFolder> OpenResolvedFolder(const std::string& given,
                                                         platform::FileFailure& failure) {
    const std::optional<std::string> resolved = platform::Files().ResolvePath(given);
    if (!resolved) {
        failure = {"open the backup folder", std::strerror(ENOENT)};
        return nullptr;
    }
    return platform::Files().OpenFolderNoLinks(*resolved, &failure);
}

bool BackupKeeper::OpenBackupFolder(platform::FileFailure& failure) {
    // The folders of DIR that do not exist yet, innermost first: made below
    // the nearest one that does.
    std::vector<std::string> missing;
    std::string existing = WithoutTrailingSeparators(given_);
    while (!platform::Files().ResolvePath(existing)) {
        const std::string name = platform::FileNameOf(existing);
        const std::string parent = WithoutTrailingSeparators(platform::FolderOf(existing));
        // These names cannot be made as new folders, and a parent equal to its child means the
        // walk is at the top and would never end.
        if (name.empty() || name == "." || name == ".." || parent == existing) {
            return Refuse(failure, "open the backup folder", std::strerror(ENOENT));
        }
        missing.push_back(name);
        // A bare name such as "backup" has no folder part; its parent is the current folder.
        existing = parent.empty() ? "." : parent;
    }
    std::unique_ptr<platform::OpenFolder> folder = OpenResolvedFolder(existing, failure);
    // Runs from the outermost name inwards: when only "/a" exists, "/a/b/c" leaves {c, b} in
    // `missing`, so b is made in /a and then c in b. A null `folder` ends the loop with `failure`
    // set by the call that failed.
    for (auto name = missing.rbegin(); folder && name != missing.rend(); ++name) {
        folder = folder->MakeSubfolder(*name, failure);
    }
    if (!folder) {
        return false;
    }
    // Applies to a folder that was already there as well as to a new one, and comes before its
    // record is read.
    if (!platform::Files().OnlyThisUserMayChange(folder->Attributes())) {
        return Refuse(failure, "open the backup folder", kOthersMayChange);
    }
    switch (ReadBackupRecord(*folder, entries_, failure)) {
        case RecordRead::Ok:
        // A folder without a record is a backup that is just starting, not an error.
        case RecordRead::Missing:
            break;
        case RecordRead::Untrusted:
            return Refuse(failure, "read the backup record", std::string("the record: ") + kOthersMayChange);
        case RecordRead::Damaged:
            return Refuse(failure, "read the backup record", "the record in the backup folder is damaged");
        case RecordRead::Unreadable:
            return false;
    }
    // Set last, so after a refusal `folder_` stays null and the next Keep tries the opening again.
    folder_ = std::move(folder);
    return true;
}

bool BackupKeeper::Keep(const revise::InstalledCopy& font, platform::FileFailure& failure) {
    failure = {};
    if (!folder_ && !OpenBackupFolder(failure)) {
        return false;
    }
    BackupEntry entry;
    entry.copy = BackupNamesFor(font.path);
    entry.installed = font.path;
    entry.folder = font.folder;
    entry.owner = font.attributes.owner;
    entry.group = font.attributes.group;
    entry.mode = font.attributes.mode;

    std::unique_ptr<platform::OpenFolder> below;
    platform::OpenFolder* folder = folder_.get();
    // The last name is the copy's file; those before it are folders, so three names mean two
    // rounds.
    for (size_t i = 0; i + 1 < entry.copy.size(); ++i) {
        // `folder` may point to what `below` owns: the subfolder is made before the assignment
        // releases its parent, and `folder` must be set anew before its next use.
        below = folder->MakeSubfolder(entry.copy[i], failure);
        if (!below) {
            return false;
        }
        if (!platform::Files().OnlyThisUserMayChange(below->Attributes())) {
            return Refuse(failure, "open the backup folder",
                          "'" + entry.copy[i] + "' in the backup folder: " + kOthersMayChange);
        }
        folder = below.get();
    }
    // The copy belongs to whoever runs the backup and only they may read
    // it; the font's own owner and mode are in the record.
    platform::FileAttributes copyAttributes = font.attributes;
    copyAttributes.mode = 0600;
    // The copy goes before the record, so a failure here adds no entry for a copy that was not
    // written.
    if (folder->WriteFile(entry.copy.back(), font.bytes, copyAttributes, failure) != platform::FileStatus::Ok) {
        return false;
    }

    // A copy made again (a second run) replaces its entry.
    std::vector<BackupEntry> entries = entries_;
    // Entries are matched by the copy's names in the backup folder, not by the installed path. The
    // change is made in a local list, which is dropped if the record cannot be written.
    const auto same = std::find_if(entries.begin(), entries.end(),
                                   [&](const BackupEntry& kept) { return kept.copy == entry.copy; });
    if (same != entries.end()) {
        *same = entry;
    } else {
        entries.push_back(entry);
    }
    const std::string text = FormatBackupRecord(entries);
    platform::FileAttributes recordAttributes;
    recordAttributes.mode = 0600;
    recordAttributes.access = recordAttributes.modification = platform::Machine().CurrentTime();
    if (folder_->WriteFile(kBackupRecordName, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                           recordAttributes, failure) != platform::FileStatus::Ok) {
        return false;
    }
    entries_ = std::move(entries);
    return true;
}

}  // namespace kanafix::tool
