// The process-wide catalogue: the revision files found in the `host` folder
// beside the executable, and the installed fonts the search accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kanafix::catalog {

constexpr size_t kCatalogPathSize = 260;   // revisionPath, targetFileName, fontName
constexpr size_t kFoundPathSize = 1024;    // FoundFont::path
constexpr char kFilePrefix[] = "N-QRZ";    // the first four bytes are compared

// One revision file.
struct RevisionEntry {
    char revisionPath[kCatalogPathSize] = {};
    char targetFileName[kCatalogPathSize] = {};
    char fontName[kCatalogPathSize] = {};
    uint32_t versionLimit = 0;
};

// One installed font file found by the search.
struct FoundFont {
    char path[kFoundPathSize] = {};
    uint32_t skip = 0;
};

// (text, context) -> nonzero to stop the search.
using SearchCallback = int (*)(const char* text, void* context);

class RevisionCatalog {
public:
    virtual ~RevisionCatalog();

    // The one catalogue; the first call builds it from the `host` folder.
    static RevisionCatalog& Instance();
    // Destroys the catalogue, if any; the next Instance builds it afresh.
    static void Release();
    // Builds a catalogue from another folder than the one beside the
    // executable (the command-line tool's --host). Replaces any catalogue.
    static RevisionCatalog& InstanceForHost(const std::string& hostFolder);

    int LoadRevisionFiles();

    size_t EntryCount() const;
    const RevisionEntry& EntryAt(size_t index) const;
    size_t FoundFontCount() const;
    const FoundFont& FoundFontAt(size_t index) const;
    // The first entry whose targetFileName equals the file name of `path`,
    // or null when none does.
    const RevisionEntry* FindEntryForFont(const std::string& path) const;

    void SearchInstalledFonts(SearchCallback callback, void* context);
    int ListDrives(SearchCallback callback, void* context);
    int SearchFixedDrives(SearchCallback callback, void* context);
    int SearchFolder(const std::string& folder, SearchCallback callback, void* context);

    // The drive roots as the system listed them, and the positions in that
    // list of the fixed drives (the value is the drive type).
    std::vector<std::string> driveStrings;
    std::map<size_t, int> fixedDrives;
    std::vector<std::unique_ptr<FoundFont>> foundFonts;
    std::vector<std::unique_ptr<RevisionEntry>> entries;

private:
    explicit RevisionCatalog(std::string hostFolder);
    std::string hostFolder_;
};

}  // namespace kanafix::catalog
