#include "backup/backup_keeper.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "backup/backup_paths.h"

namespace kanafix::backup {
namespace {

constexpr char kOthersMayChange[] = "other users may change it";

// `path` without separators at its end (a root keeps its own).
std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && platform::IsPathSeparator(path.back())) {
        path.pop_back();
    }
    return path;
}

bool Refuse(platform::FileFailure& failure, platform::FileStep step, const std::string& reason) {
    failure = {step, reason};
    return false;
}

}  // namespace

std::unique_ptr<platform::OpenFolder> OpenResolvedFolder(const std::string& given,
                                                         platform::FileFailure& failure) {
    const std::optional<std::string> resolved = platform::Files().ResolvePath(given);
    if (!resolved) {
        failure = {platform::FileStep::OpenBackupFolder, std::strerror(ENOENT)};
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
        if (name.empty() || name == "." || name == ".." || parent == existing) {
            return Refuse(failure, platform::FileStep::OpenBackupFolder, std::strerror(ENOENT));
        }
        missing.push_back(name);
        existing = parent.empty() ? "." : parent;
    }
    std::unique_ptr<platform::OpenFolder> folder = OpenResolvedFolder(existing, failure);
    for (auto name = missing.rbegin(); folder && name != missing.rend(); ++name) {
        folder = folder->MakeSubfolder(*name, failure);
    }
    if (!folder) {
        return false;
    }
    if (!platform::Files().OnlyThisUserMayChange(folder->Attributes())) {
        return Refuse(failure, platform::FileStep::OpenBackupFolder, kOthersMayChange);
    }
    // The record is read before the run (BackupRecordRefusal); here only
    // its folder of entries is made.
    std::unique_ptr<platform::OpenFolder> entries = folder->MakeSubfolder(kBackupEntriesName, failure);
    if (!entries) {
        return false;
    }
    if (!platform::Files().OnlyThisUserMayChange(entries->Attributes())) {
        return Refuse(failure, platform::FileStep::ReadBackupRecord, std::string("the record: ") + kOthersMayChange);
    }
    entries_ = std::move(entries);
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
    for (size_t i = 0; i + 1 < entry.copy.size(); ++i) {
        below = folder->MakeSubfolder(entry.copy[i], failure);
        if (!below) {
            return false;
        }
        if (!platform::Files().OnlyThisUserMayChange(below->Attributes())) {
            return Refuse(failure, platform::FileStep::OpenBackupFolder,
                          "'" + entry.copy[i] + "' in the backup folder: " + kOthersMayChange);
        }
        folder = below.get();
    }
    // The copy belongs to whoever runs the backup and only they may read
    // it; the font's own owner and mode are in the record.
    platform::FileAttributes copyAttributes = font.attributes;
    copyAttributes.mode = 0600;
    if (folder->WriteFile(entry.copy.back(), font.bytes, copyAttributes, failure) != platform::FileStatus::Ok) {
        return false;
    }

    // The copy's entry, under a name made from the copy's place: a copy made
    // again (a second run) replaces its own entry.
    const std::string entryName = BackupEntryFileName(entry.copy);
    if (entryName.empty()) {
        return Refuse(failure, platform::FileStep::WriteBackupRecord, "the entry's name could not be made");
    }
    const std::string text = FormatBackupEntry(entry);
    platform::FileAttributes recordAttributes;
    recordAttributes.mode = 0600;
    recordAttributes.access = recordAttributes.modification = platform::Machine().CurrentTime();
    return entries_->WriteFile(entryName, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                               recordAttributes, failure) == platform::FileStatus::Ok;
}

}  // namespace kanafix::backup
