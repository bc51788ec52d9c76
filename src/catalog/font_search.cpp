// The search for installed copies of the catalogue's fonts: every drive (the
// machine's, or the roots the caller gives) is reported, then every fixed
// drive is walked folder by folder. Files are judged by name; only a file
// whose name passes the prefix test and ends with an entry's target file
// name is opened, by the eligibility test.
//
// Folders are opened, listed and their candidates tested by several walker
// threads at once (catalog/folder_walk.h); the searching thread reads what
// they found in walk order (depth first, each folder's names in listing
// order, a folder counted after its sub-folders), so the fonts, the records
// and the reports are those of a walk on one thread, and the observer is
// only ever called on the searching thread.
#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <thread>
#include <unordered_set>

#include "catalog/folder_walk.h"
#include "catalog/identity_set.h"
#include "catalog/revision_catalog.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "revise/font_reviser.h"

namespace kanafix::catalog {
namespace {

uint32_t g_completedFolders = 0;

// The wizard's callback as an observer. Without a callback nothing is
// reported and nothing asks to stop.
class CallbackObserver : public SearchObserver {
public:
    CallbackObserver(SearchCallback callback, void* context) : callback_(callback), context_(context) {}
    int OnSearchEvent(const SearchEvent& event) override {
        return callback_ != nullptr ? callback_(event, context_) : 0;
    }

private:
    SearchCallback callback_;
    void* context_;
};

unsigned WalkerCount(const SearchOptions& options) {
    if (options.walkers != 0) {
        return options.walkers;
    }
    // One walker more than processors: the searching thread mostly waits for
    // the next folder, and with walkers to spare every processor stays busy
    // instead of walkers and the searching thread waking each other per
    // folder (measured: a tenth of the context switches, a seventh less
    // processor time on two processors).
    return std::max(std::thread::hardware_concurrency(), 1u) + 1;
}

// One search's walk of its roots: what a walker does with a folder, and how
// the searching thread reads the folders back in walk order into the result.
class FontSearch : public FolderExpander {
public:
    FontSearch(const RevisionCatalog& catalogue, const SearchOptions& options, bool rootsGiven,
               SearchObserver& observer, SearchResult& result, std::vector<std::unique_ptr<FoundFont>>& foundFonts)
        : catalogue_(catalogue),
          options_(options),
          rootsGiven_(rootsGiven),
          observer_(observer),
          result_(result),
          foundFonts_(foundFonts) {
        if (rootsGiven_ && !options_.scope.oneFileSystem) {
            // A walk from a given root may enter the fixed drives mounted below it.
            if (std::optional<std::vector<platform::Drive>> drives = platform::Machine().ListDrives()) {
                for (const platform::Drive& drive : *drives) {
                    if (drive.type == platform::DriveType::Fixed) {
                        fixedDriveRoots_.insert(platform::WithTrailingSeparator(drive.root));
                    }
                }
            }
        }
        if (std::optional<std::vector<std::string>> points = platform::Machine().MountPoints()) {
            foldersHoldingMounts_.emplace();
            for (const std::string& point : *points) {
                const std::string folder = platform::WithoutTrailingSeparators(point);
                if (platform::RootLength(folder) < folder.size()) {
                    foldersHoldingMounts_->insert(platform::FolderOf(folder));
                }
            }
        }
    }

    // 1 when every root was walked to the end, 0 on a stop.
    int Walk(const std::vector<std::string>& roots) {
        FolderWalk walk(*this, WalkerCount(options_));
        std::vector<std::unique_ptr<WalkNode>> nodes;
        std::vector<WalkNode*> order;
        for (const std::string& root : roots) {
            auto node = std::make_unique<WalkNode>();
            node->path = platform::WithTrailingSeparator(root);
            node->name = root;
            order.push_back(node.get());
            nodes.push_back(std::move(node));
        }
        walk.AddRoots(std::move(nodes));
        for (WalkNode* root : order) {
            const Read read = ReadFolder(*root, walk);
            if (read == Read::Stopped) {
                walk.Stop();
                return 0;
            }
            if (read == Read::WalkedElsewhere) {
                FolderWalk::Abandon(*root);
            }
        }
        return 1;
    }

    // On a walker thread.
    void Expand(WalkNode& node, FolderWalk& walk) override {
        std::unique_ptr<platform::OpenFolder> folder;
        if (node.listHeld) {
            folder = std::move(node.held);
        } else {
            folder = Enter(node);
            if (!folder) {
                return;
            }
            node.identity = folder->Identity();
            // A bind mount shows a folder a second time under another path:
            // one walker lists it; the searching thread decides which path
            // comes first in walk order.
            if (!walk.Claim(node.identity)) {
                node.held = std::move(folder);
                node.entry = WalkNode::Entry::Claimed;
                return;
            }
        }
        node.entry = WalkNode::Entry::Walked;
        List(node, std::move(folder), walk);
    }

private:
    enum class Read { Walked, WalkedElsewhere, Stopped };

    // --- On the walker threads: nothing here touches the result.

    void RecordUnsearched(std::vector<WalkStep>& steps, const std::string& path, bool tooDeep,
                          const platform::FileFailure& failure) const {
        if (options_.recordPassedOver) {
            steps.emplace_back(UnsearchedFolder{path, tooDeep, failure});
        }
    }

    // Opens the folder of `node` unless the scope or the walk's limits keep
    // it out (node.entry says which); node.device becomes the file system
    // its walk stays on.
    std::unique_ptr<platform::OpenFolder> Enter(WalkNode& node) const {
        const std::shared_ptr<platform::OpenFolder> parent = std::move(node.parentFolder);
        if (const std::string* pattern = ExcludingPattern(options_.scope.excludePatterns, node.path)) {
            if (options_.recordPassedOver) {
                node.entering.emplace_back(ExcludedFolder{node.path, *pattern});
            }
            node.entry = WalkNode::Entry::LeftOut;
            return nullptr;
        }
        platform::FileFailure failure;
        if (!parent) {
            // A root, opened without following a link anywhere on its path;
            // below it the walk goes folder by folder through descriptors,
            // never by path again. It stays on the file system the root lies on.
            std::unique_ptr<platform::OpenFolder> root = platform::Files().OpenFolderNoLinks(node.name, &failure);
            if (!root) {
                RecordUnsearched(node.entering, node.path, false, failure);
                node.entry = WalkNode::Entry::NotEntered;  // cannot be looked at: counts as walked
                return nullptr;
            }
            node.device = root->Identity().device;
            return root;
        }
        // A folder swapped for a link since the listing is not opened; one
        // that turns out to lie on another file system is left alone unless
        // it is a fixed drive the walk may enter.
        const bool tooDeep = node.level > kDeepestFolderLevel;
        std::unique_ptr<platform::OpenFolder> sub = tooDeep ? nullptr : parent->OpenSubfolder(node.name, &failure);
        if (!sub) {
            RecordUnsearched(node.entering, node.path, tooDeep, failure);
            node.entry = WalkNode::Entry::NotEntered;
            return nullptr;
        }
        if (sub->Identity().device != node.device) {
            if (!EntersMount(node.path, node.entering)) {
                node.entry = WalkNode::Entry::LeftOut;
                return nullptr;
            }
            node.device = sub->Identity().device;
        }
        return sub;
    }

    // True when a walk from a given root enters `folder` (ending with a
    // separator), which lies on another file system: a fixed drive of the
    // machine, unless the scope keeps to one file system (then the folder is
    // recorded as left out).
    bool EntersMount(const std::string& folder, std::vector<WalkStep>& steps) const {
        if (!rootsGiven_) {
            return false;
        }
        if (options_.scope.oneFileSystem) {
            // Told in the dry run: the option kept it out.
            if (options_.recordPassedOver) {
                steps.emplace_back(ExcludedFolder{folder, ""});
            }
            return false;
        }
        return fixedDriveRoots_.count(folder) != 0;
    }

    // True when `name` is the target file name of an entry.
    bool NamesCandidate(const std::string& name) const {
        for (const auto& entry : catalogue_.entries) {
            const size_t length = std::strlen(entry->targetFileName);
            if (length <= name.size() && name.compare(name.size() - length, length, entry->targetFileName) == 0) {
                return true;
            }
        }
        return false;
    }

    // Whether the listing of `node` looks at each sub-folder's file system.
    // A mount point is best seen before it is opened: the look does not mount
    // an automounted folder nor wait on a share that does not answer. Only
    // the folders the mount table puts a mount point in need it (each of
    // them where the table cannot be read); a folder mounted after the table
    // was read is still told apart once opened (Enter).
    platform::SubfolderDevices SubfolderDevicesFor(const WalkNode& node) const {
        return !foldersHoldingMounts_ || foldersHoldingMounts_->count(node.path) != 0
                   ? platform::SubfolderDevices::Wanted
                   : platform::SubfolderDevices::NotWanted;
    }

    // Lists the folder of `node` and tests its candidates; its sub-folders
    // become nodes that share the open folder until each is opened.
    void List(WalkNode& node, std::unique_ptr<platform::OpenFolder> folder, FolderWalk& walk) const {
        struct Item {
            std::string name;
            bool isFolder = false;
        };
        std::vector<Item> items;
        {
            platform::FileFailure listFailure;
            std::unique_ptr<platform::FolderListing> listing = folder->ListOnce(SubfolderDevicesFor(node), &listFailure);
            if (!listing) {
                RecordUnsearched(node.steps, node.path, false, listFailure);
                return;  // cannot be listed: counts as walked
            }
            platform::FolderEntry entry;
            while (listing->Next(entry)) {
                if (walk.Stopped()) {
                    return;
                }
                if (entry.type == platform::EntryType::Folder) {
                    if (entry.name == "." || entry.name == "..") {
                        continue;
                    }
                    // A folder on another file system is a mount point: its
                    // own drive, or none (below a given root, a fixed drive is
                    // entered unless the walk keeps to one file system).
                    if (entry.device != 0 && entry.device != node.device &&
                        !EntersMount(node.path + entry.name + platform::kPathSeparator, node.steps)) {
                        continue;
                    }
                    items.push_back({std::move(entry.name), true});
                } else if (entry.type == platform::EntryType::File &&
                           HasFilePrefix(entry.name.data(), entry.name.size())) {
                    items.push_back({std::move(entry.name), false});
                } else if (entry.type == platform::EntryType::Link && options_.recordPassedOver &&
                           HasFilePrefix(entry.name.data(), entry.name.size()) && NamesCandidate(entry.name)) {
                    node.steps.emplace_back(SkippedLink{node.path + entry.name});
                }
                // Symbolic links and special files are neither followed nor tested.
            }
            // A listing that broke off: what it gave is walked, and the folder
            // is reported as not searched (it may hold more).
            if (const platform::FileFailure broken = listing->Failure(); broken.Failed()) {
                RecordUnsearched(node.steps, node.path, false, broken);
            }
        }
        if (items.empty()) {
            return;  // most folders: nothing to open or test
        }
        const std::shared_ptr<platform::OpenFolder> shared(std::move(folder));
        for (Item& item : items) {
            if (item.isFolder) {
                auto sub = std::make_unique<WalkNode>();
                sub->path = node.path + item.name + platform::kPathSeparator;
                sub->name = std::move(item.name);
                sub->level = node.level + 1;
                sub->device = node.device;
                sub->parentFolder = shared;
                sub->parent = &node;
                node.steps.emplace_back(std::move(sub));
            } else {
                TestCandidate(*shared, item.name, node.path + item.name, node.steps);
            }
        }
    }

    // Tests the file `name` of `folder` (at `path`), whose name passed the
    // prefix test, against the entries; records it when one accepts it, or
    // why it was passed over.
    void TestCandidate(platform::OpenFolder& folder, const std::string& name, const std::string& path,
                       std::vector<WalkStep>& steps) const {
        // A path cut to fit the record would name another file.
        if (path.size() >= kFoundPathSize) {
            return;
        }
        const bool record = options_.recordPassedOver;
        const RevisionEntry* firstMatch = nullptr;
        std::unique_ptr<platform::ReadableFile> file;
        platform::FileFailure openFailure;
        // The first entry whose font this is, already revised, and its fontRevision.
        const RevisionEntry* revisedFor = nullptr;
        uint32_t revisedRevision = 0;
        for (const auto& entry : catalogue_.entries) {
            const size_t targetLength = std::strlen(entry->targetFileName);
            if (targetLength >= path.size() ||
                std::memcmp(path.data() + path.size() - targetLength, entry->targetFileName, targetLength) != 0) {
                continue;
            }
            if (firstMatch == nullptr) {
                firstMatch = entry.get();
                // A revised copy already waits beside it for the restart: it is
                // not revised (nor queued) a second time.
                if (folder.ReplacementAwaitsRestart(name)) {
                    if (record) {
                        steps.emplace_back(PassedOver{path, firstMatch, PassedOver::Why::AwaitsRestart, {}, 0, 0});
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
                    if (record) {
                        steps.emplace_back(PassedOver{path, entry.get(),
                                                      cost == revise::CandidateCost::Outsized
                                                          ? PassedOver::Why::Outsized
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
                steps.emplace_back(std::move(found));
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
        if (!record || firstMatch == nullptr) {
            return;
        }
        // What the search found is kept: the report never opens the file again.
        if (!file) {
            steps.emplace_back(PassedOver{path, firstMatch, PassedOver::Why::Unreadable, openFailure, 0, 0});
        } else if (revisedFor != nullptr) {
            steps.emplace_back(PassedOver{path, revisedFor, PassedOver::Why::AlreadyRevised, {}, revisedRevision, 0});
        }
    }

    // --- On the searching thread.

    // Takes what the walkers found in `node` and below into the result, in
    // walk order, counting and reporting the sub-folders completed.
    Read ReadFolder(WalkNode& node, FolderWalk& walk) {
        walk.WaitFor(node);
        for (WalkStep& step : node.entering) {
            Take(step);
        }
        if (node.entry == WalkNode::Entry::LeftOut || node.entry == WalkNode::Entry::NotEntered) {
            return Read::Walked;
        }
        if (!walkedFolders_.Insert(node.identity)) {
            return Read::WalkedElsewhere;  // already walked under another path
        }
        if (node.entry == WalkNode::Entry::Claimed) {
            // This path comes first: the folder is listed here.
            walk.ListHeld(node);
        }
        for (WalkStep& step : node.steps) {
            auto* child = std::get_if<std::unique_ptr<WalkNode>>(&step);
            if (child == nullptr) {
                Take(step);
                continue;
            }
            WalkNode& sub = **child;
            const Read read = ReadFolder(sub, walk);
            if (read == Read::Stopped) {
                return Read::Stopped;
            }
            const bool counted = sub.entry != WalkNode::Entry::LeftOut;
            const std::string path = std::move(sub.path);
            if (read == Read::WalkedElsewhere && sub.entry == WalkNode::Entry::Walked) {
                // Walkers may still be below it: kept until the walk ends.
                FolderWalk::Abandon(sub);
                walk.Keep(std::move(*child));
            } else {
                child->reset();
            }
            if (!counted) {
                continue;
            }
            ++g_completedFolders;
            if (g_completedFolders % 3 == 0 &&
                observer_.OnSearchEvent(SearchEvent{texts::SearchStep::WalkingFolder, path}) != 0) {
                return Read::Stopped;
            }
        }
        return Read::Walked;
    }

    void Take(WalkStep& step) {
        if (auto* excluded = std::get_if<ExcludedFolder>(&step)) {
            // A mount point kept out is told once, though the listing and the
            // open may both have met it.
            if (excluded->pattern.empty() && !result_.excluded.empty() &&
                result_.excluded.back().path == excluded->path && result_.excluded.back().pattern.empty()) {
                return;
            }
            result_.excluded.push_back(std::move(*excluded));
        } else if (auto* unsearched = std::get_if<UnsearchedFolder>(&step)) {
            result_.unsearched.push_back(std::move(*unsearched));
        } else if (auto* link = std::get_if<SkippedLink>(&step)) {
            result_.skippedLinks.push_back(std::move(link->path));
        } else if (auto* passed = std::get_if<PassedOver>(&step)) {
            result_.passedOver.push_back(std::move(*passed));
        } else if (auto* found = std::get_if<std::unique_ptr<FoundFont>>(&step)) {
            result_.found.push_back(found->get());
            foundFonts_.push_back(std::move(*found));
        }
    }

    const RevisionCatalog& catalogue_;
    const SearchOptions& options_;
    const bool rootsGiven_;
    // The roots of the machine's fixed drives that a walk from a given root
    // may enter.
    std::set<std::string> fixedDriveRoots_;
    // The folders the mount table puts a mount point in (ending with a
    // separator); nullopt when the table could not be read.
    std::optional<std::unordered_set<std::string>> foldersHoldingMounts_;
    SearchObserver& observer_;
    SearchResult& result_;
    std::vector<std::unique_ptr<FoundFont>>& foundFonts_;
    // The folders walked so far, by file system and folder number, in walk
    // order. A bind mount shows a folder a second time under another path;
    // it is walked once, so its fonts are found (and revised) once.
    IdentitySet walkedFolders_;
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

SearchResult RevisionCatalog::SearchInstalledFonts(const std::vector<platform::Drive>& roots,
                                                   const SearchOptions& options, SearchObserver& observer) {
    SearchResult result;
    if (ReportDrives(roots, observer) == 0) {
        result.stopped = true;
        return result;
    }
    result.stopped = WalkRoots(FixedDriveRoots(), true, options, observer, result) == 0;
    return result;
}

SearchResult RevisionCatalog::SearchInstalledFonts(const SearchOptions& options, SearchObserver& observer) {
    std::optional<std::vector<platform::Drive>> drives = platform::Machine().ListDrives();
    if (!drives) {
        return {};
    }
    SearchResult result;
    if (ReportDrives(*drives, observer) == 0) {
        result.stopped = true;
        return result;
    }
    result.stopped = WalkRoots(FixedDriveRoots(), false, options, observer, result) == 0;
    return result;
}

void RevisionCatalog::SearchInstalledFonts(SearchCallback callback, void* context) {
    CallbackObserver observer(callback, context);
    SearchInstalledFonts(SearchOptions{}, observer);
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
    CallbackObserver observer(callback, context);
    return ReportDrives(drives, observer);
}

int RevisionCatalog::ReportDrives(const std::vector<platform::Drive>& drives, SearchObserver& observer) {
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
        if (observer.OnSearchEvent(SearchEvent{texts::SearchStep::DriveListed, driveStrings[position]}) != 0) {
            return 0;
        }
    }
    return 1;
}

std::vector<std::string> RevisionCatalog::FixedDriveRoots() const {
    std::vector<std::string> roots;
    for (const auto& [position, type] : fixedDrives) {
        (void)type;
        roots.push_back(driveStrings[position]);
    }
    return roots;
}

int RevisionCatalog::SearchFixedDrives(SearchCallback callback, void* context) {
    CallbackObserver observer(callback, context);
    SearchResult ignored;
    return WalkRoots(FixedDriveRoots(), false, SearchOptions{}, observer, ignored);
}

int RevisionCatalog::SearchFolder(const std::string& folder, SearchCallback callback, void* context) {
    CallbackObserver observer(callback, context);
    SearchResult ignored;
    return WalkRoots({folder}, false, SearchOptions{}, observer, ignored);
}

int RevisionCatalog::WalkRoots(const std::vector<std::string>& roots, bool rootsGiven, const SearchOptions& options,
                               SearchObserver& observer, SearchResult& result) {
    if (roots.empty()) {
        return 1;
    }
    FontSearch search(*this, options, rootsGiven, observer, result, foundFonts);
    return search.Walk(roots);
}

}  // namespace kanafix::catalog
