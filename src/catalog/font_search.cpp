// The search for installed copies of the catalogue's fonts: every drive (the
// machine's, or the roots the caller gives) is reported, then every fixed
// drive is walked folder by folder. Files are
// judged by name; only a file whose name passes the prefix test and ends
// with an entry's target file name is opened, by the eligibility test.
#include <cstring>
#include <optional>

#include "catalog/revision_catalog.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "revise/font_reviser.h"

namespace kanafix::catalog {
namespace {

uint32_t g_completedFolders = 0;

// Sends one report to the callback. Without a callback nothing is reported
// and nothing asks to stop.
int Report(SearchCallback callback, void* context, texts::SearchStep step, const std::string& folder) {
    return callback != nullptr ? callback(SearchEvent{step, folder}, context) : 0;
}

// What the walk keeps of a listed name until the listing is closed.
struct WalkItem {
    std::string name;
    bool isFolder = false;
};

}  // namespace

uint32_t CompletedFolderCount() {
    return g_completedFolders;
}

std::vector<platform::Drive> FoldersAsFixedDrives(const std::vector<std::string>& folders) {
    std::vector<platform::Drive> drives;
    for (std::string root : folders) {
        if (std::optional<std::string> resolved = platform::Files().ResolvePath(root)) {
            root = *resolved;
        }
        if (root.empty()) {
            root = std::string(1, platform::kPathSeparator);
        }
        drives.push_back({platform::WithTrailingSeparator(root), platform::DriveType::Fixed});
    }
    return drives;
}

void RevisionCatalog::BeginSearch() {
    walkedFolders_.clear();
    passedOver.clear();
    unsearchedFolders.clear();
    excludedFolders.clear();
    skippedLinks.clear();
    rootsGiven_ = false;
    fixedDriveRoots_.clear();
}

bool RevisionCatalog::Excluded(const std::string& path) {
    const std::string* pattern = ExcludingPattern(scope.excludePatterns, path);
    if (pattern != nullptr && recordPassedOver) {
        excludedFolders.push_back({path, *pattern});
    }
    return pattern != nullptr;
}

void RevisionCatalog::SearchInstalledFonts(SearchCallback callback, void* context) {
    BeginSearch();
    if (ListDrives(callback, context) != 0) {
        SearchFixedDrives(callback, context);
    }
}

void RevisionCatalog::SearchInstalledFonts(const std::vector<platform::Drive>& roots, SearchCallback callback,
                                           void* context) {
    BeginSearch();
    rootsGiven_ = true;
    if (!scope.oneFileSystem) {
        // A walk from a given root may enter the fixed drives mounted below it.
        if (std::optional<std::vector<platform::Drive>> drives = platform::Machine().ListDrives()) {
            for (const platform::Drive& drive : *drives) {
                if (drive.type == platform::DriveType::Fixed) {
                    fixedDriveRoots_.insert(platform::WithTrailingSeparator(drive.root));
                }
            }
        }
    }
    if (ListDrives(roots, callback, context) != 0) {
        SearchFixedDrives(callback, context);
    }
    rootsGiven_ = false;
}

int RevisionCatalog::ListDrives(SearchCallback callback, void* context) {
    std::optional<std::vector<platform::Drive>> drives = platform::Machine().ListDrives();
    if (!drives) {
        return 0;
    }
    return ListDrives(*drives, callback, context);
}

int RevisionCatalog::ListDrives(const std::vector<platform::Drive>& drives, SearchCallback callback,
                                void* context) {
    // Both describe the drive list just given.
    driveStrings.clear();
    fixedDrives.clear();
    for (const platform::Drive& drive : drives) {
        driveStrings.push_back(drive.root);
    }
    for (size_t position = 0; position < driveStrings.size(); ++position) {
        const platform::DriveType type = drives[position].type;
        if (type == platform::DriveType::Fixed) {
            fixedDrives[position] = static_cast<int>(type);
        }
        if (Report(callback, context, texts::SearchStep::DriveListed, driveStrings[position]) != 0) {
            return 0;
        }
    }
    return 1;
}

int RevisionCatalog::SearchFixedDrives(SearchCallback callback, void* context) {
    for (const auto& [position, type] : fixedDrives) {
        (void)type;
        if (SearchFolder(driveStrings[position], callback, context) == 0) {
            return 0;
        }
    }
    return 1;
}

int RevisionCatalog::SearchFolder(const std::string& folder, SearchCallback callback, void* context) {
    // Opened without following a link anywhere on its path; below it the walk
    // goes folder by folder through descriptors, never by path again.
    std::string path = platform::WithTrailingSeparator(folder);
    if (Excluded(path)) {
        return 1;
    }
    platform::FileFailure failure;
    std::unique_ptr<platform::OpenFolder> open = platform::Files().OpenFolderNoLinks(folder, &failure);
    if (!open) {
        RecordUnsearched(path, false, failure);
        return 1;  // cannot be looked at: counts as walked
    }
    // The walk stays on the file system the folder itself lies on.
    const uint64_t device = open->Identity().device;
    return WalkFolder(*open, path, device, 0, callback, context);
}

bool RevisionCatalog::EntersMount(const std::string& path) {
    if (!rootsGiven_) {
        return false;
    }
    const std::string folder = platform::WithTrailingSeparator(path);
    if (scope.oneFileSystem) {
        // Told in the dry run: the option kept it out.
        if (recordPassedOver &&
            (excludedFolders.empty() || excludedFolders.back().path != folder || !excludedFolders.back().pattern.empty())) {
            excludedFolders.push_back({folder, ""});
        }
        return false;
    }
    return fixedDriveRoots_.count(folder) != 0;
}

bool RevisionCatalog::NamesCandidate(const std::string& name) const {
    // The test of a candidate file's name: it ends with an entry's target.
    for (const auto& entry : entries) {
        const size_t length = std::strlen(entry->targetFileName);
        if (length <= name.size() && name.compare(name.size() - length, length, entry->targetFileName) == 0) {
            return true;
        }
    }
    return false;
}

void RevisionCatalog::RecordUnsearched(const std::string& path, bool tooDeep,
                                       const platform::FileFailure& failure) {
    if (recordPassedOver) {
        unsearchedFolders.push_back({path, tooDeep, failure});
    }
}

int RevisionCatalog::WalkFolder(platform::OpenFolder& folder, std::string& path, uint64_t device,
                                size_t level, SearchCallback callback, void* context) {
    const platform::FileIdentity identity = folder.Identity();
    if (!walkedFolders_.insert({identity.device, identity.index}).second) {
        return 1;  // already walked under another path
    }
    // The names that matter are taken out first and the listing closed, so
    // a deep walk holds one open folder per level and no listings.
    std::vector<WalkItem> items;
    {
        platform::FileFailure listFailure;
        std::unique_ptr<platform::FolderListing> listing = folder.List(&listFailure);
        if (!listing) {
            RecordUnsearched(path, false, listFailure);
            return 1;  // cannot be listed: counts as walked
        }
        platform::FolderEntry entry;
        while (listing->Next(entry)) {
            if (entry.type == platform::EntryType::Folder) {
                if (entry.name == "." || entry.name == "..") {
                    continue;
                }
                // A folder on another file system is a mount point: its own
                // drive, or none (below a given root, a fixed drive is
                // entered unless the walk keeps to one file system).
                if (entry.device != 0 && entry.device != device) {
                    if (!EntersMount(path + entry.name)) {
                        continue;
                    }
                }
                items.push_back({std::move(entry.name), true});
            } else if (entry.type == platform::EntryType::File &&
                       HasFilePrefix(entry.name.data(), entry.name.size())) {
                items.push_back({std::move(entry.name), false});
            } else if (entry.type == platform::EntryType::Link && recordPassedOver &&
                       HasFilePrefix(entry.name.data(), entry.name.size()) && NamesCandidate(entry.name)) {
                skippedLinks.push_back(path + entry.name);
            }
            // Symbolic links and special files are neither followed nor tested.
        }
        // A listing that broke off: what it gave is walked, and the folder
        // is reported as not searched (it may hold more).
        if (const platform::FileFailure broken = listing->Failure(); broken.Failed()) {
            RecordUnsearched(path, false, broken);
        }
    }

    const size_t pathLength = path.size();
    for (const WalkItem& item : items) {
        path += item.name;
        if (item.isFolder) {
            path += platform::kPathSeparator;
            if (Excluded(path)) {
                path.resize(pathLength);
                continue;
            }
            // A folder swapped for a link since the listing is not opened; one
            // that turns out to lie on another file system is left alone
            // unless it is a fixed drive the walk may enter.
            const bool tooDeep = level + 1 > kDeepestFolderLevel;
            platform::FileFailure openFailure;
            std::unique_ptr<platform::OpenFolder> sub =
                tooDeep ? nullptr : folder.OpenSubfolder(item.name, &openFailure);
            if (!sub) {
                RecordUnsearched(path, tooDeep, openFailure);
            }
            uint64_t subDevice = device;
            if (sub && sub->Identity().device != device) {
                if (!EntersMount(path)) {
                    path.resize(pathLength);
                    continue;
                }
                subDevice = sub->Identity().device;
            }
            if (sub && WalkFolder(*sub, path, subDevice, level + 1, callback, context) == 0) {
                return 0;
            }
            ++g_completedFolders;
            if (g_completedFolders % 3 == 0 && Report(callback, context, texts::SearchStep::WalkingFolder, path) != 0) {
                return 0;
            }
        } else {
            TestCandidate(folder, item.name, path);
        }
        path.resize(pathLength);
    }
    return 1;
}

void RevisionCatalog::TestCandidate(platform::OpenFolder& folder, const std::string& name,
                                    const std::string& path) {
    // A path cut to fit the record would name another file.
    if (path.size() >= kFoundPathSize) {
        return;
    }
    const RevisionEntry* firstMatch = nullptr;
    std::unique_ptr<platform::ReadableFile> file;
    platform::FileFailure openFailure;
    // The first entry whose font this is, already revised, and its fontRevision.
    const RevisionEntry* revisedFor = nullptr;
    uint32_t revisedRevision = 0;
    for (const auto& entry : entries) {
        const size_t targetLength = std::strlen(entry->targetFileName);
        if (targetLength >= path.size() ||
            std::memcmp(path.data() + path.size() - targetLength, entry->targetFileName,
                        targetLength) != 0) {
            continue;
        }
        if (firstMatch == nullptr) {
            firstMatch = entry.get();
            // A revised copy already waits beside it for the restart: it is
            // not revised (nor queued) a second time.
            if (folder.ReplacementAwaitsRestart(name)) {
                if (recordPassedOver) {
                    passedOver.push_back({path, firstMatch, PassedOver::Why::AwaitsRestart, {}, 0, 0});
                }
                return;
            }
            // Opened through the folder: never through a link, never a device.
            if (folder.OpenFile(name, file, &openFailure) != platform::FileStatus::Ok) {
                break;  // unreadable: passed over
            }
        }
        const revise::EligibilityVerdict verdict =
            revise::TestEligibility(*file, entry->fontName, entry->versionLimit);
        if (verdict.result == revise::Eligibility::Eligible) {
            // A candidate costlier than any real copy of the font is read no
            // further: it is no copy the revision file was made for.
            const revise::CandidateCost cost = revise::TestCandidateCost(*file, entry->newFontLength);
            if (cost != revise::CandidateCost::Bounded) {
                if (recordPassedOver) {
                    passedOver.push_back({path, entry.get(),
                                          cost == revise::CandidateCost::Outsized ? PassedOver::Why::Outsized
                                                                                  : PassedOver::Why::Sparse,
                                          {}, 0, file->Size()});
                }
                return;
            }
            auto found = std::make_unique<FoundFont>();
            std::memcpy(found->path, path.c_str(), path.size() + 1);
            found->skip = 0;
            found->entry = entry.get();
            found->folder = folder.Identity();
            foundFonts.push_back(std::move(found));
            return;
        }
        if (verdict.result == revise::Eligibility::Unreadable) {
            file.reset();
            openFailure = verdict.failure;
            break;
        }
        if (verdict.result == revise::Eligibility::AboveLimit && revisedFor == nullptr) {
            revisedFor = entry.get();
            revisedRevision = verdict.fontRevision;
        }
    }
    if (!recordPassedOver || firstMatch == nullptr) {
        return;
    }
    // What the search found is kept: the report never opens the file again.
    if (!file) {
        passedOver.push_back({path, firstMatch, PassedOver::Why::Unreadable, openFailure, 0, 0});
    } else if (revisedFor != nullptr) {
        passedOver.push_back({path, revisedFor, PassedOver::Why::AlreadyRevised, {}, revisedRevision, 0});
    }
}

}  // namespace kanafix::catalog
