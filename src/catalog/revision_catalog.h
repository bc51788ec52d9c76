// The process-wide catalogue: the revision files found in the host folder
// (catalog/host_folder.h), and the installed fonts the search accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "catalog/search_event.h"
#include "catalog/search_result.h"
#include "catalog/search_scope.h"
#include "manifest/host_check.h"
#include "platform/platform.h"
#include "revise/revision_target.h"

namespace kanafix::catalog {

constexpr size_t kCatalogPathSize = 260;   // revisionPath, targetFileName, fontName
constexpr size_t kFoundPathSize = 1024;    // FoundFont::path
constexpr char kFilePrefix[] = "N-QRZ";    // the first four bytes are compared
constexpr size_t kPrefixBytes = 4;
// How many folder levels below a drive root the search enters. A deeper
// folder is not entered and is reported like one that cannot be listed (a
// walk holds one open folder per level, and the system limits them).
constexpr size_t kDeepestFolderLevel = 256;

// One revision file.
struct RevisionEntry {
    char revisionPath[kCatalogPathSize] = {};
    char targetFileName[kCatalogPathSize] = {};
    char fontName[kCatalogPathSize] = {};
    uint32_t versionLimit = 0;
    // The length of the font the revision file makes (its header's): it
    // bounds what a candidate may cost.
    uint32_t newFontLength = 0;
    // What the host folder's signed manifest pins of this file and of the
    // font it makes; null when the folder has no manifest.
    std::shared_ptr<const manifest::RevisionPins> pins;
};

// One installed font file found by the search.
struct FoundFont {
    char path[kFoundPathSize] = {};
    uint32_t skip = 0;
    // The entry whose revision file accepted the font (owned by the same
    // catalogue), and the identity of the folder the search found it in.
    const RevisionEntry* entry = nullptr;
    platform::FileIdentity folder;
};

// True when the first four bytes of `name` are those of the prefix (exact
// bytes, so the case must match).
bool HasFilePrefix(const char* name, size_t length);

// The installed font a revision file revises: its name without the last
// dot and what follows, plus ".otf".
std::string TargetFileName(const std::string& revisionName);

// Folders given as the roots of a search, each a fixed drive in the order
// given. Each is resolved once (links above it included, the user's own
// choice); the walk below it then follows no link.
std::vector<platform::Drive> FoldersAsFixedDrives(const std::vector<std::string>& folders);

// Sub-folders whose walk ended without a stop, over every search this
// process has run. Starts at 0 and is never reset; every third one is
// reported through the search callback.
uint32_t CompletedFolderCount();

// A file of the host folder named as a revision file that could not be
// read, or is larger than a revision file can be: left out of the
// catalogue, with the reason.
struct RefusedRevisionFile {
    std::string path;
    bool tooLarge = false;
    platform::FileFailure failure;  // when it could not be read
};

// A revision file of a signed folder that its manifest does not list as it
// is: left out of the catalogue, with why.
struct UnverifiedRevisionFile {
    std::string path;
    manifest::FileVerdict why = manifest::FileVerdict::NotListed;
};

// What building the catalogue found in the host folder beside its entries.
struct HostFolderReport {
    // Whether the host folder is signed: checked before any revision file
    // is taken. Refused leaves the catalogue empty.
    manifest::HostTrust trust;
    // The host folder could not be listed, or its listing broke off (the
    // entries hold what it gave): what failed and why.
    platform::FileFailure readFailure;
    std::vector<RefusedRevisionFile> refused;
    std::vector<UnverifiedRevisionFile> unverified;
    // Revision files a signed folder's manifest lists that the folder lacks
    // (or holds as something other than a file), by path.
    std::vector<std::string> missing;
};

class RevisionCatalog {
    // Only Instance and InstanceForHost make catalogues.
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    RevisionCatalog(ConstructionKey, std::string hostFolder);
    virtual ~RevisionCatalog();
    RevisionCatalog(const RevisionCatalog&) = delete;
    RevisionCatalog& operator=(const RevisionCatalog&) = delete;

    // The one catalogue; the first call builds it from the `host` folder
    // (judging a signed folder's release by `policy`).
    static RevisionCatalog& Instance(const manifest::ReleasePolicy& policy = {});
    // Destroys the catalogue, if any; the next Instance builds it afresh.
    static void Release();
    // Builds a catalogue from another folder than the default host folder
    // (the command-line tool's --host). Replaces any catalogue.
    static RevisionCatalog& InstanceForHost(const std::string& hostFolder, const manifest::ReleasePolicy& policy = {});

    // Appends one entry per revision file of the host folder whose header is
    // valid, in listing order. Always 1.
    int LoadRevisionFiles(const manifest::ReleasePolicy& policy = {});

    size_t EntryCount() const;
    // Throws std::out_of_range for an index outside 0 .. count - 1.
    const RevisionEntry& EntryAt(size_t index) const;
    size_t FoundFontCount() const;
    // Throws std::out_of_range for an index outside 0 .. count - 1.
    const FoundFont& FoundFontAt(size_t index) const;
    // The first entry whose targetFileName equals the file name of `path`,
    // or null when none does.
    const RevisionEntry* FindEntryForFont(const std::string& path) const;
    // The entry whose revision file accepted a found font (the one the search
    // recorded; for a record made without one, the entry its name gives).
    const RevisionEntry* FindEntryForFont(const FoundFont& font) const;
    // What the engine needs to revise a found font: its path, its folder as
    // the search saw it and the revision file that accepted it.
    revise::RevisionTarget MakeRevisionTarget(const FoundFont& font) const;

    // The search (see font_search.cpp): reports the given roots (drive roots
    // with their types, in the order given), then walks each fixed one, and
    // gives what it found and passed over. The fonts found are also added
    // to foundFonts. Below a given root the walk enters the machine's fixed
    // drives mounted there, unless the scope keeps to one file system.
    SearchResult SearchInstalledFonts(const std::vector<platform::Drive>& roots, const SearchOptions& options,
                                      SearchObserver& observer);
    // The same search over the machine's drives, as the system lists them;
    // nothing is walked when the list is unavailable.
    SearchResult SearchInstalledFonts(const SearchOptions& options, SearchObserver& observer);

    // The wizard's search, reporting through `callback`: every drive of the
    // machine, then every fixed drive walked.
    void SearchInstalledFonts(SearchCallback callback, void* context);
    // Records and reports the machine's drives: 1 when every drive was
    // reported; 0 when the drive list is unavailable or the callback asked
    // to stop.
    int ListDrives(SearchCallback callback, void* context);
    // Records and reports the given drives: 1 when every drive was reported,
    // 0 when the callback asked to stop.
    int ListDrives(const std::vector<platform::Drive>& drives, SearchCallback callback, void* context);
    // 1 when every fixed drive was walked, 0 on a stop.
    int SearchFixedDrives(SearchCallback callback, void* context);
    // Walks `folder` (ending with a separator) without leaving its file system.
    // 1 when walked to the end (or not listable), 0 on a stop.
    int SearchFolder(const std::string& folder, SearchCallback callback, void* context);

    // The host folder the entries came from, ending with a separator (empty when the
    // executable's folder is unknown).
    const std::string& HostFolder() const { return hostFolder_; }

    // The drive roots as the system listed them, and the positions in that
    // list of the fixed drives (the value is the drive type).
    std::vector<std::string> driveStrings;
    std::map<size_t, int> fixedDrives;
    std::vector<std::unique_ptr<FoundFont>> foundFonts;
    std::vector<std::unique_ptr<RevisionEntry>> entries;

    // What building the catalogue found in the host folder beside its
    // entries.
    const HostFolderReport& HostReport() const { return hostReport_; }

    // The records of a search and of the host folder, as front ends name them.
    using PassedOver = catalog::PassedOver;
    using UnsearchedFolder = catalog::UnsearchedFolder;
    using ExcludedFolder = catalog::ExcludedFolder;
    using RefusedRevisionFile = catalog::RefusedRevisionFile;
    using UnverifiedRevisionFile = catalog::UnverifiedRevisionFile;

private:
    // Whether the revision file `name` of a signed folder is the one its
    // manifest lists; true with its pins, else recorded as left out.
    bool TakeSignedFile(const std::string& name, const std::string& path, const char* fontName,
                        uint32_t versionLimit, std::shared_ptr<const manifest::RevisionPins>& pins);
    // Records and reports `drives` (see ListDrives).
    int ReportDrives(const std::vector<platform::Drive>& drives, SearchObserver& observer);
    // The roots of the fixed drives listed, in list order.
    std::vector<std::string> FixedDriveRoots() const;
    // The walk of the given roots, in order, for one search: 1 when walked
    // to the end, 0 on a stop. `rootsGiven`: the roots are the caller's,
    // not the machine's drives.
    int WalkRoots(const std::vector<std::string>& roots, bool rootsGiven, const SearchOptions& options,
                  SearchObserver& observer, SearchResult& result);

    std::string hostFolder_;
    HostFolderReport hostReport_;
};

}  // namespace kanafix::catalog
