// The search for installed copies of the catalogue's fonts: every drive is
// reported, then every fixed drive is walked folder by folder. Files are
// judged by name; only a file whose name passes the prefix test and ends
// with an entry's target file name is opened, by the eligibility test.
#include <cstdio>
#include <cstring>
#include <optional>

#include "catalog/revision_catalog.h"
#include "platform/platform.h"
#include "revise/font_reviser.h"

namespace kanafix::catalog {
namespace {

uint32_t g_completedFolders = 0;

// Sends one text, built from a format with a single %s, to the callback.
// Without a callback nothing is reported and nothing asks to stop.
int Report(SearchCallback callback, void* context, const char* format, const std::string& argument) {
    if (callback == nullptr) {
        return 0;
    }
    const int size = std::snprintf(nullptr, 0, format, argument.c_str());
    if (size < 0) {
        return 0;
    }
    std::string text(static_cast<size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, format, argument.c_str());
    return callback(text.c_str(), context);
}

constexpr char kDriveText[] = "%sドライブを検索しました。";
constexpr char kFolderText[] = "%sを検索しています。";

// What the walk keeps of a listed name until the listing is closed.
struct WalkItem {
    std::string name;
    bool isFolder = false;
};

}  // namespace

uint32_t CompletedFolderCount() {
    return g_completedFolders;
}

void RevisionCatalog::SearchInstalledFonts(SearchCallback callback, void* context) {
    walkedFolders_.clear();
    passedOver.clear();
    if (ListDrives(callback, context) != 0) {
        SearchFixedDrives(callback, context);
    }
}

int RevisionCatalog::ListDrives(SearchCallback callback, void* context) {
    std::optional<std::vector<platform::Drive>> drives = platform::Sys().ListDrives();
    if (!drives) {
        return 0;
    }
    // Both describe the drive list just read.
    driveStrings.clear();
    fixedDrives.clear();
    for (const platform::Drive& drive : *drives) {
        driveStrings.push_back(drive.root);
    }
    for (size_t position = 0; position < driveStrings.size(); ++position) {
        const platform::DriveType type = (*drives)[position].type;
        if (type == platform::DriveType::Fixed) {
            fixedDrives[position] = static_cast<int>(type);
        }
        if (Report(callback, context, kDriveText, driveStrings[position]) != 0) {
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
    // The walk stays on the file system the folder itself lies on.
    const std::optional<uint64_t> device = platform::Sys().FolderDevice(folder);
    if (!device) {
        return 1;  // cannot be looked at: counts as walked
    }
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return WalkFolder(path, *device, callback, context);
}

int RevisionCatalog::WalkFolder(std::string& folder, uint64_t device, SearchCallback callback,
                                void* context) {
    // The names that matter are taken out first and the listing closed, so
    // a deep walk holds no more than one open folder at a time.
    std::vector<WalkItem> items;
    {
        std::unique_ptr<platform::FolderListing> listing = platform::Sys().ListFolder(folder);
        if (!listing) {
            return 1;  // cannot be listed: counts as walked
        }
        platform::FolderEntry entry;
        while (listing->Next(entry)) {
            if (entry.type == platform::EntryType::Folder) {
                if (entry.name == "." && entry.device == device && entry.inode != 0 &&
                    !walkedFolders_.insert({entry.device, entry.inode}).second) {
                    return 1;  // already walked under another path
                }
                if (entry.name == "." || entry.name == "..") {
                    continue;
                }
                // A folder on another file system is a mount point: its own
                // drive, or none.
                if (entry.device != device) {
                    continue;
                }
                items.push_back({std::move(entry.name), true});
            } else if (entry.type == platform::EntryType::File &&
                       HasFilePrefix(entry.name.data(), entry.name.size())) {
                items.push_back({std::move(entry.name), false});
            }
            // Symbolic links and special files are neither followed nor tested.
        }
    }

    const size_t folderLength = folder.size();
    for (const WalkItem& item : items) {
        folder += item.name;
        if (item.isFolder) {
            folder += '/';
            if (WalkFolder(folder, device, callback, context) == 0) {
                return 0;
            }
            ++g_completedFolders;
            if (g_completedFolders % 3 == 0 && Report(callback, context, kFolderText, folder) != 0) {
                return 0;
            }
        } else {
            TestCandidate(folder);
        }
        folder.resize(folderLength);
    }
    return 1;
}

void RevisionCatalog::TestCandidate(const std::string& path) {
    // A path cut to fit the record would name another file.
    if (path.size() >= kFoundPathSize) {
        return;
    }
    const RevisionEntry* firstMatch = nullptr;
    for (const auto& entry : entries) {
        const size_t targetLength = std::strlen(entry->targetFileName);
        if (targetLength >= path.size() ||
            std::memcmp(path.data() + path.size() - targetLength, entry->targetFileName,
                        targetLength) != 0) {
            continue;
        }
        if (firstMatch == nullptr) {
            firstMatch = entry.get();
        }
        revise::FontReviser reviser;
        if (reviser.IsRevisable(path, *entry) != 0) {
            auto found = std::make_unique<FoundFont>();
            std::memcpy(found->path, path.c_str(), path.size() + 1);
            found->skip = 0;
            found->entry = entry.get();
            foundFonts.push_back(std::move(found));
            return;
        }
    }
    if (recordPassedOver && firstMatch != nullptr) {
        passedOver.push_back({path, firstMatch});
    }
}

}  // namespace kanafix::catalog
