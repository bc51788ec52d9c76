// Shared pieces of the catalogue and search tests: revision files and fonts
// in temporary folders, a recording search callback, and a platform whose
// drive list, reads and listings a test can watch or bend.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "catalog/revision_catalog.h"
#include "platform/platform.h"
#include "support/fake_platform.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"

namespace kanafix::testing {

// A revision file with the given header fields (no tables needed: the
// catalogue reads only the header).
inline Bytes RevisionHeader(const std::string& fontName = "Torivane",
                            uint32_t versionLimit = 0x00010000) {
    RevisionSpec spec;
    spec.fontName = fontName;
    spec.versionLimit = versionLimit;
    return BuildRevisionFile(spec);
}

// A font the sample revision accepts, or one with other fields.
inline Bytes EligibleFont(const std::string& fifthText = "Torivane", uint32_t fontRevision = 0x00010000) {
    SampleFontOptions options;
    options.fifthText = fifthText;
    options.fontRevision = fontRevision;
    return SampleFont(options);
}

// Every report the search sends, in order, in the wizard's words; answers
// "stop" for the texts that `stopAt` accepts. As a callback or an observer.
struct Recorder : catalog::SearchObserver {
    std::vector<std::string> texts;
    std::function<bool(const std::string&)> stopAt;

    static int Callback(const catalog::SearchEvent& event, void* context) {
        return static_cast<Recorder*>(context)->OnSearchEvent(event);
    }
    int OnSearchEvent(const catalog::SearchEvent& event) override {
        texts.push_back(catalog::SearchText(event));
        return stopAt && stopAt(texts.back()) ? 1 : 0;
    }
};

inline std::string DriveText(const std::string& root) {
    return root + "ドライブを検索しました。";
}

inline std::string FolderText(const std::string& folder) {
    return folder + "を検索しています。";
}

// Paths of the found fonts, in order.
inline std::vector<std::string> FoundPaths(const catalog::RevisionCatalog& catalog) {
    std::vector<std::string> paths;
    for (size_t i = 0; i < catalog.FoundFontCount(); ++i) {
        paths.emplace_back(catalog.FoundFontAt(i).path);
    }
    return paths;
}

// The names of `folder` in the order the system lists them.
inline std::vector<std::string> ListingOrder(const std::string& folder) {
    std::vector<std::string> names;
    auto listing = platform::Files().ListFolder(folder);
    platform::FolderEntry entry;
    while (listing && listing->Next(entry)) {
        if (entry.name != "." && entry.name != "..") {
            names.push_back(entry.name);
        }
    }
    return names;
}

// A fake machine with real files that also records every candidate the search opens, can
// refuse to list chosen folders and can place chosen folders on another
// device. Folders are real and reached by descriptor; the bending happens in
// a wrapper around each open folder.
class WatchingPlatform : public FakeMachine, public platform::SystemFiles {
public:
    std::vector<std::string> reads;                 // paths of the files opened, in order
    std::vector<std::string> openedFolders;         // sub-folders opened (with a final separator), in order
    std::set<std::string> unlistable;               // folders (with a final separator) that cannot be listed
    std::set<std::string> failingListings;          // folders (with a final separator) whose listing breaks off at its end
    std::set<std::string> otherDevice;              // folders (with a final separator) on another file system
    std::set<std::string> failingReads;             // files whose reads fail as an I/O error would
    static constexpr platform::FileError kInjectedReadError = platform::FileError::InputOutput;  // the error they report
    bool drivesUnavailable = false;

    std::optional<std::vector<platform::Drive>> ListDrives() override {
        if (drivesUnavailable) {
            return std::nullopt;
        }
        return FakeMachine::ListDrives();
    }

    // The host folder is listed by path.
    std::unique_ptr<platform::FolderListing> ListFolder(const std::string& folder,
                                                        platform::FileFailure* failure = nullptr) override {
        const std::string path = platform::WithTrailingSeparator(folder);
        if (unlistable.count(path) != 0) {
            if (failure != nullptr) {
                *failure = ListFailure();
            }
            return nullptr;
        }
        auto listing = platform::SystemFiles::ListFolder(folder, failure);
        if (listing && failingListings.count(path) != 0) {
            return std::make_unique<BrokenListing>(std::move(listing));
        }
        return listing;
    }

    std::unique_ptr<platform::OpenFolder> OpenFolderNoLinks(const std::string& folder,
                                                            platform::FileFailure* failure = nullptr) override {
        auto open = platform::SystemFiles::OpenFolderNoLinks(folder, failure);
        if (!open) {
            return open;
        }
        return std::make_unique<WatchedFolder>(*this, std::move(open), platform::WithTrailingSeparator(folder));
    }

private:
    std::mutex readsMutex_;

    class WatchedFolder : public platform::OpenFolder {
    public:
        WatchedFolder(WatchingPlatform& owner, std::unique_ptr<platform::OpenFolder> inner, std::string path)
            : owner_(owner), inner_(std::move(inner)), path_(std::move(path)) {}

        const std::string& Path() const { return path_; }
        platform::FileIdentity Identity() const override {
            platform::FileIdentity identity = inner_->Identity();
            if (owner_.otherDevice.count(path_) != 0) {
                identity.device += 1;
            }
            return identity;
        }
        std::unique_ptr<platform::FolderListing> List(platform::FileFailure* failure = nullptr) override {
            return Watched(inner_->List(failure), failure);
        }
        std::unique_ptr<platform::FolderListing> ListOnce(platform::SubfolderDevices devices,
                                                          platform::FileFailure* failure = nullptr) override {
            return Watched(inner_->ListOnce(devices, failure), failure);
        }
        // `listing` refused, broken off or bent as the owner asks.
        std::unique_ptr<platform::FolderListing> Watched(std::unique_ptr<platform::FolderListing> listing,
                                                         platform::FileFailure* failure) {
            if (owner_.unlistable.count(path_) != 0) {
                if (failure != nullptr) {
                    *failure = ListFailure();
                }
                return nullptr;
            }
            if (listing && owner_.failingListings.count(path_) != 0) {
                return std::make_unique<BrokenListing>(std::move(listing));
            }
            if (!listing || owner_.otherDevice.empty()) {
                return listing;
            }
            return std::make_unique<BentListing>(std::move(listing), path_, owner_.otherDevice);
        }
        std::unique_ptr<platform::OpenFolder> OpenSubfolder(const std::string& name,
                                                            platform::FileFailure* failure = nullptr) override {
            const std::string path = platform::JoinPath(path_, name) + platform::PathSeparator();
            {
                std::lock_guard<std::mutex> lock(owner_.readsMutex_);
                owner_.openedFolders.push_back(path);
            }
            auto sub = inner_->OpenSubfolder(name, failure);
            if (!sub) {
                return sub;
            }
            return std::make_unique<WatchedFolder>(owner_, std::move(sub), path);
        }
        platform::FileStatus OpenFile(const std::string& name, std::unique_ptr<platform::ReadableFile>& file,
                                      platform::FileFailure* failure = nullptr) override {
            {
                // The search opens candidates on several threads.
                std::lock_guard<std::mutex> lock(owner_.readsMutex_);
                owner_.reads.push_back(path_ + name);
            }
            const platform::FileStatus status = inner_->OpenFile(name, file, failure);
            if (status == platform::FileStatus::Ok && owner_.failingReads.count(path_ + name) != 0) {
                file = std::make_unique<FailingFile>(std::move(file));
            }
            return status;
        }
        platform::FileStatus InstallFile(const std::string& name, std::span<const uint8_t> bytes,
                                         platform::FileTime time, platform::FileIdentity expected,
                                         platform::ReadBackCheck& check,
                                         platform::FileFailure& failure) override {
            return inner_->InstallFile(name, bytes, time, expected, check, failure);
        }

    private:
        WatchingPlatform& owner_;
        std::unique_ptr<platform::OpenFolder> inner_;
        std::string path_;
    };

    // What an injected listing failure reports.
    static platform::FileFailure ListFailure() { return {platform::FileStep::ListFolder, "Input/output error", kInjectedReadError}; }

    // A listing whose last read fails as an I/O error would: it gives what
    // the folder holds, then says it broke off.
    class BrokenListing : public platform::FolderListing {
    public:
        explicit BrokenListing(std::unique_ptr<platform::FolderListing> inner) : inner_(std::move(inner)) {}
        bool Next(platform::FolderEntry& entry) override {
            ended_ = !inner_->Next(entry);
            return !ended_;
        }
        platform::FileFailure Failure() const override { return ended_ ? ListFailure() : platform::FileFailure{}; }

    private:
        std::unique_ptr<platform::FolderListing> inner_;
        bool ended_ = false;
    };

    // A file whose every read fails with an I/O error.
    class FailingFile : public platform::ReadableFile {
    public:
        explicit FailingFile(std::unique_ptr<platform::ReadableFile> inner) : inner_(std::move(inner)) {}
        uint64_t Size() const override { return inner_->Size(); }
        platform::FileIdentity Identity() const override { return inner_->Identity(); }
        bool ReadAt(uint64_t, std::span<uint8_t>) override { return false; }
        platform::FileFailure LastReadFailure() const override {
            return {platform::FileStep::ReadFile, "Input/output error", kInjectedReadError};
        }

    private:
        std::unique_ptr<platform::ReadableFile> inner_;
    };

    // Reports the folders named in `moved` as lying on another device.
    class BentListing : public platform::FolderListing {
    public:
        BentListing(std::unique_ptr<platform::FolderListing> inner, std::string folder,
                    const std::set<std::string>& moved)
            : inner_(std::move(inner)), folder_(std::move(folder)), moved_(moved) {}
        bool Next(platform::FolderEntry& entry) override {
            if (!inner_->Next(entry)) {
                return false;
            }
            // (A device the listing did not look at stays unknown.)
            if (entry.type == platform::EntryType::Folder && entry.device != 0 &&
                moved_.count(platform::JoinPath(folder_, entry.name) + platform::PathSeparator()) != 0) {
                entry.device += 1;
            }
            return true;
        }

    private:
        std::unique_ptr<platform::FolderListing> inner_;
        std::string folder_;
        const std::set<std::string>& moved_;
    };
};

}  // namespace kanafix::testing
