// The test the search runs on every candidate file: an OpenType CFF font
// whose head fontRevision is within the entry's limit and whose fifth name
// record reads the entry's font name.
#include <cstring>

#include "catalog/revision_catalog.h"
#include "otf/head_table.h"
#include "otf/name_table.h"
#include "otf/sfnt_header.h"
#include "platform/platform.h"
#include "revise/font_reviser.h"

namespace kanafix::revise {
namespace {

// Every directory entry and every table it names lie inside the image. A
// font that lies about any of them is not one the engine could load.
bool DirectoryFits(std::span<const uint8_t> image, uint16_t numTables) {
    for (uint32_t i = 0; i < numTables; ++i) {
        const std::span<const uint8_t> entry = otf::DirectoryEntryAt(image, i);
        if (entry.empty()) {
            return false;
        }
        otf::TableRecord table;
        if (!table.Init(otf::kKindInstalledTable, entry, image)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int FontReviser::IsRevisable(const std::string& path, const catalog::RevisionEntry& entry) {
    Reset();
    std::vector<uint8_t> bytes;
    if (platform::Sys().ReadWholeFile(path, bytes, 0x7FFFFFFF) != platform::FileStatus::Ok ||
        bytes.empty()) {
        return 0;
    }
    installedSize = static_cast<int32_t>(bytes.size());
    installedImage = std::move(bytes);

    int result = 0;
    const std::span<const uint8_t> image(installedImage);
    if (sfntHeader.Parse(image) && DirectoryFits(image, sfntHeader.numTables)) {
        bool headPassed = false;
        for (uint32_t i = 0; i < sfntHeader.numTables && !headPassed; ++i) {
            headPassed = TestHeadRecord(otf::DirectoryEntryAt(image, i), entry) != 0;
        }
        for (uint32_t i = 0; headPassed && i < sfntHeader.numTables && result == 0; ++i) {
            result = TestNameRecord(otf::DirectoryEntryAt(image, i), entry);
        }
    }
    Reset();
    return result;
}

int FontReviser::TestHeadRecord(std::span<const uint8_t> directoryEntry,
                                const catalog::RevisionEntry& entry) {
    if (directoryEntry.size() < otf::kDirectoryEntrySize ||
        std::memcmp(directoryEntry.data(), "head", 4) != 0) {
        return 0;
    }
    otf::HeadTableRecord head;
    if (!head.Init(otf::kKindHeadTableRecord, directoryEntry, installedImage) ||
        !head.Load(installedImage)) {
        return 0;
    }
    return entry.versionLimit >= head.head.fontRevision ? 1 : 0;
}

int FontReviser::TestNameRecord(std::span<const uint8_t> directoryEntry,
                                const catalog::RevisionEntry& entry) {
    if (directoryEntry.size() < otf::kDirectoryEntrySize ||
        std::memcmp(directoryEntry.data(), "name", 4) != 0) {
        return 0;
    }
    otf::NameTableRecord name;
    if (!name.Init(otf::kKindNameTableRecord, directoryEntry, installedImage) ||
        !name.Load(installedImage)) {
        return 0;
    }
    char text[otf::kFifthTextLimit + 1] = {};
    if (!name.GetFifthRecordText(text)) {
        return 0;
    }
    return std::strcmp(entry.fontName, text) == 0 ? 1 : 0;
}

}  // namespace kanafix::revise
