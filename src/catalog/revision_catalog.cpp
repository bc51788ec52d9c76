#include "catalog/revision_catalog.h"

#include <cstring>
#include <stdexcept>

#include "catalog/host_folder.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "revise/revision_file.h"

namespace kanafix::catalog {
namespace {

std::unique_ptr<RevisionCatalog> g_catalog;

// Copies `text` with its terminating zero into a field of `size` bytes.
// Callers have checked that it fits.
template <size_t size>
void CopyField(char (&field)[size], const std::string& text) {
    std::memcpy(field, text.c_str(), text.size() + 1);
}

}  // namespace

std::string TargetFileName(const std::string& revisionName) {
    const size_t dot = revisionName.rfind('.');
    return revisionName.substr(0, dot) + ".otf";
}

bool HasFilePrefix(const char* name, size_t length) {
    return length >= kPrefixBytes && std::memcmp(name, kFilePrefix, kPrefixBytes) == 0;
}

RevisionCatalog::RevisionCatalog(ConstructionKey, std::string hostFolder)
    : hostFolder_(std::move(hostFolder)) {}

RevisionCatalog::~RevisionCatalog() = default;

RevisionCatalog& RevisionCatalog::Instance(const manifest::ReleasePolicy& policy) {
    if (!g_catalog) {
        g_catalog = std::make_unique<RevisionCatalog>(ConstructionKey(), DefaultHostFolder());
        g_catalog->LoadRevisionFiles(policy);
    }
    return *g_catalog;
}

RevisionCatalog& RevisionCatalog::InstanceForHost(const std::string& hostFolder,
                                                  const manifest::ReleasePolicy& policy) {
    g_catalog.reset();
    g_catalog = std::make_unique<RevisionCatalog>(ConstructionKey(), platform::WithTrailingSeparator(hostFolder));
    g_catalog->LoadRevisionFiles(policy);
    return *g_catalog;
}

void RevisionCatalog::Release() {
    g_catalog.reset();
}

int RevisionCatalog::LoadRevisionFiles(const manifest::ReleasePolicy& policy) {
    if (hostFolder_.empty()) {
        return 1;
    }
    // A folder whose manifest is not signed by a trusted key, has expired or
    // is older than the release applied gives no entry.
    hostReport_.trust = manifest::CheckHostFolder(hostFolder_, manifest::SignedHostRequired(), policy);
    if (hostReport_.trust.status == manifest::HostStatus::Refused) {
        return 1;
    }
    std::unique_ptr<platform::FolderListing> listing = platform::Files().ListFolder(hostFolder_, &hostReport_.readFailure);
    if (!listing) {
        return 1;
    }
    // The names of the folder's revision files looked at, so the listed
    // ones it lacks are known at the end.
    std::set<std::string> present;
    platform::FolderEntry item;
    while (listing->Next(item)) {
        // Folders, and anything that is neither a file nor a link to one
        // (devices, pipes), are never revision files.
        if (item.type == platform::EntryType::Folder || item.type == platform::EntryType::Other) {
            continue;
        }
        if (!HasFilePrefix(item.name.data(), item.name.size())) {
            continue;
        }
        const std::string path = platform::JoinPath(hostFolder_, item.name);
        const std::string target = TargetFileName(item.name);
        // A path cut to fit its field would name another file.
        if (path.size() >= kCatalogPathSize || target.size() >= kCatalogPathSize) {
            continue;
        }
        present.insert(item.name);
        char fontName[revise::kFontNameSize + 1] = {};
        uint32_t versionLimit = 0;
        uint32_t newFontLength = 0;
        {
            // Only the header is read; the file itself when a font is revised.
            revise::RevisionFile probe;
            platform::FileFailure failure;
            const revise::ProbeResult probed = probe.ProbeHeader(path, fontName, versionLimit, failure);
            if (probed == revise::ProbeResult::TooLarge || probed == revise::ProbeResult::Unreadable) {
                hostReport_.refused.push_back({path, probed == revise::ProbeResult::TooLarge, failure});
            }
            if (probed == revise::ProbeResult::NotRevisionFile && hostReport_.trust.manifest &&
                hostReport_.trust.manifest->Find(item.name)) {
                // A listed file that is no revision file now: said as what
                // it is against the manifest (its length or its digest).
                std::shared_ptr<const manifest::RevisionPins> ignored;
                TakeSignedFile(item.name, path, "", 0, ignored);
            }
            if (probed != revise::ProbeResult::Ok) {
                continue;
            }
            newFontLength = probe.newFontLength;
        }
        std::shared_ptr<const manifest::RevisionPins> pins;
        if (hostReport_.trust.manifest && !TakeSignedFile(item.name, path, fontName, versionLimit, pins)) {
            continue;
        }
        auto entry = std::make_unique<RevisionEntry>();
        entry->pins = std::move(pins);
        CopyField(entry->revisionPath, path);
        CopyField(entry->targetFileName, target);
        std::memcpy(entry->fontName, fontName, sizeof fontName);
        entry->versionLimit = versionLimit;
        entry->newFontLength = newFontLength;
        entries.push_back(std::move(entry));
    }
    // A listing that broke off may have left revision files out.
    hostReport_.readFailure = listing->Failure();
    if (hostReport_.trust.manifest) {
        for (const std::shared_ptr<const manifest::RevisionPins>& listed : hostReport_.trust.manifest->revisions) {
            if (present.count(listed->fileName) == 0) {
                hostReport_.missing.push_back(platform::JoinPath(hostFolder_, listed->fileName));
            }
        }
    }
    return 1;
}

bool RevisionCatalog::TakeSignedFile(const std::string& name, const std::string& path, const char* fontName,
                                     uint32_t versionLimit, std::shared_ptr<const manifest::RevisionPins>& pins) {
    // The whole file is hashed (the engine hashes it again when it reads it
    // to revise a font).
    std::vector<uint8_t> bytes;
    manifest::FileVerdict verdict = manifest::FileVerdict::NotListed;
    if (hostReport_.trust.manifest->Find(name)) {
        if (platform::Files().ReadWholeFile(path, bytes, revise::kLargestRevisionFile) != platform::FileStatus::Ok) {
            hostReport_.refused.push_back({path, false, {platform::FileStep::ReadRevisionFile, ""}});
            return false;
        }
        verdict = manifest::CheckRevisionFile(*hostReport_.trust.manifest, name, bytes, fontName, versionLimit, pins);
    }
    if (verdict != manifest::FileVerdict::Listed) {
        hostReport_.unverified.push_back({path, verdict});
        return false;
    }
    return true;
}

size_t RevisionCatalog::EntryCount() const {
    return entries.size();
}

const RevisionEntry& RevisionCatalog::EntryAt(size_t index) const {
    if (index >= entries.size()) {
        throw std::out_of_range("RevisionCatalog::EntryAt: index " + std::to_string(index) +
                                " of " + std::to_string(entries.size()));
    }
    return *entries[index];
}

size_t RevisionCatalog::FoundFontCount() const {
    return foundFonts.size();
}

const FoundFont& RevisionCatalog::FoundFontAt(size_t index) const {
    if (index >= foundFonts.size()) {
        throw std::out_of_range("RevisionCatalog::FoundFontAt: index " + std::to_string(index) +
                                " of " + std::to_string(foundFonts.size()));
    }
    return *foundFonts[index];
}

const RevisionEntry* RevisionCatalog::FindEntryForFont(const std::string& path) const {
    const std::string fileName = platform::FileNameOf(path);
    for (const auto& entry : entries) {
        if (fileName == entry->targetFileName) {
            return entry.get();
        }
    }
    return nullptr;
}

const RevisionEntry* RevisionCatalog::FindEntryForFont(const FoundFont& font) const {
    return font.entry != nullptr ? font.entry : FindEntryForFont(std::string(font.path));
}

revise::RevisionTarget RevisionCatalog::MakeRevisionTarget(const FoundFont& font) const {
    revise::RevisionTarget target;
    target.fontPath = font.path;
    target.folder = font.folder;
    if (const RevisionEntry* entry = FindEntryForFont(font)) {
        target.revisionPath = entry->revisionPath;
        target.fontName = entry->fontName;
        target.versionLimit = entry->versionLimit;
        target.pins = entry->pins;
    }
    return target;
}

}  // namespace kanafix::catalog
