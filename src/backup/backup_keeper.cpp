#include "backup/backup_keeper.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "backup/backup_paths.h"

namespace kanafix::backup {
namespace {

// Fails `step` for a reason of the keeper's own (naming `path` where the
// reason has a "%s").
bool Refuse(platform::FileFailure& failure, platform::FileStep step, platform::FileReason reason,
            const std::string& path = {}) {
    failure = {step, {}, platform::FileError::None, reason, path};
    return false;
}

}  // namespace

std::unique_ptr<platform::OpenFolder> OpenResolvedFolder(const std::string& given,
                                                         platform::FileFailure& failure) {
    const std::optional<std::string> resolved = platform::Files().ResolvePath(given);
    if (!resolved) {
        failure = {platform::FileStep::OpenBackupFolder, {}, platform::FileError::NotFound};
        return nullptr;
    }
    return platform::Files().OpenFolderNoLinks(*resolved, &failure);
}

BackupKeeper::BackupKeeper(std::string folder) : given_(std::move(folder)) {
    // The run's start, to the precision of the system's clock.
    const auto now = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
    const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
    run_ = BackupRunName(seconds.time_since_epoch().count(), static_cast<uint32_t>((now - seconds).count()));
}

std::string BackupKeeper::RunFolder() const {
    return platform::JoinPath(given_, run_);
}

bool BackupKeeper::OpenBackupFolder(platform::FileFailure& failure) {
    // The folders of DIR that do not exist yet, innermost first: made below
    // the nearest one that does. A root ends the climb: "C:\X" is made in
    // "C:\", never in "C:" (drive C's current folder).
    std::vector<std::string> missing;
    std::string existing = platform::WithoutTrailingSeparators(given_);
    while (!platform::Files().ResolvePath(existing)) {
        const std::string name = platform::FileNameOf(existing);
        const std::string parent = platform::WithoutTrailingSeparators(platform::FolderOf(existing));
        if (name.empty() || name == "." || name == ".." || parent == existing ||
            existing.size() <= platform::RootLength(existing)) {
            failure = {platform::FileStep::OpenBackupFolder, {}, platform::FileError::NotFound};
            return false;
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
        return Refuse(failure, platform::FileStep::OpenBackupFolder, platform::FileReason::BackupFolderOpenToOthers);
    }
    // This run's folder is new: a name an earlier run took (a clock set
    // back) gets a suffix. Only a folder listed to its end tells.
    std::set<std::string> taken;
    const std::unique_ptr<platform::FolderListing> listing = folder->List(&failure);
    if (!listing) {
        if (!failure.Failed()) {
            failure = {platform::FileStep::OpenBackupFolder, "it could not be listed"};
        }
        return false;
    }
    platform::FolderEntry item;
    while (listing->Next(item)) {
        taken.insert(item.name);
    }
    if (listing->Failure().Failed()) {
        failure = listing->Failure();
        return false;
    }
    const std::string stamp = run_;
    for (unsigned attempt = 2; taken.count(run_) != 0; ++attempt) {
        run_ = stamp + "-" + std::to_string(attempt);
    }
    folder = folder->MakeSubfolder(run_, failure);
    if (!folder) {
        return false;
    }
    if (!platform::Files().OnlyThisUserMayChange(folder->Attributes())) {
        return Refuse(failure, platform::FileStep::OpenBackupFolder, platform::FileReason::BackupRunFolderOpenToOthers,
                      run_);
    }
    // The record is read before the run (BackupRecordRefusal); here only
    // the run's folder of entries is made.
    std::unique_ptr<platform::OpenFolder> entries = folder->MakeSubfolder(kBackupEntriesName, failure);
    if (!entries) {
        return false;
    }
    if (!platform::Files().OnlyThisUserMayChange(entries->Attributes())) {
        return Refuse(failure, platform::FileStep::ReadBackupRecord, platform::FileReason::BackupRecordOpenToOthers);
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
                          platform::FileReason::BackupCopyFolderOpenToOthers, entry.copy[i]);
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

    // The copy's entry, in the run's record, under a name made from the
    // copy's place.
    const std::string entryName = BackupEntryFileName(entry.copy);
    if (entryName.empty()) {
        return Refuse(failure, platform::FileStep::WriteBackupRecord, platform::FileReason::BackupEntryNameNotMade);
    }
    const std::string text = FormatBackupEntry(entry);
    platform::FileAttributes recordAttributes;
    recordAttributes.mode = 0600;
    recordAttributes.access = recordAttributes.modification = platform::Machine().CurrentTime();
    return entries_->WriteFile(entryName, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                               recordAttributes, failure) == platform::FileStatus::Ok;
}

}  // namespace kanafix::backup
