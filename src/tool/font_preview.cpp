/*
 * Works out in memory what a revision would do to an installed font, without writing the font. The
 * font and the revision file are read whole, the revision is applied to the copy, and the result's
 * revision number and checksum are taken from the revised bytes. The two table readers also work
 * alone on a font image. A preview that stops early carries the status of the step that failed.
 */
#include "tool/font_preview.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "otf/byte_order.h"
#include "otf/head_table.h"
#include "otf/name_table.h"
#include "otf/sfnt_header.h"
#include "otf/table_record.h"
#include "platform/platform.h"
#include "revise/installed_font_file.h"
#include "revise/revise_in_memory.h"
#include "revise/revision_file.h"

namespace kanafix::tool {
namespace {

// A font whose checksums hold sums, as whole words with the last one padded
// with zeros, to this value.
constexpr uint32_t kFontSumTarget = 0xB1B0AFBA;

uint32_t PaddedFileSum(const std::vector<uint8_t>& image) {
    return otf::PaddedChecksum(image);
}

}  // namespace

// Walks the table directory to the first "head" entry, which alone decides the result: if it does
// not load, the search ends with false. The output is set only on success.
bool ReadFontRevision(const std::vector<uint8_t>& image, uint32_t& fontRevision) {
    otf::SfntHeader header;
    if (!header.Parse(image)) {
        return false;
    }
    for (uint32_t i = 0; i < header.numTables; ++i) {
        const std::span<const uint8_t> entry = otf::DirectoryEntryAt(image, i);
        // The size test must come first, as the comparison reads four bytes of the entry.
        if (entry.size() < 4 || !std::equal(entry.begin(), entry.begin() + 4, "head")) {
            continue;
        }
        otf::HeadTableRecord head;
        if (head.Init(otf::kKindHeadTableRecord, entry, image) && head.Load(image)) {
            fontRevision = head.head.fontRevision;
            return true;
        }
        return false;
    }
    return false;
}

bool ReadFifthNameText(const std::vector<uint8_t>& image, std::string& text) {
    otf::SfntHeader header;
    if (!header.Parse(image)) {
        return false;
    }
    for (uint32_t i = 0; i < header.numTables; ++i) {
        const std::span<const uint8_t> entry = otf::DirectoryEntryAt(image, i);
        if (entry.size() < 4 || !std::equal(entry.begin(), entry.begin() + 4, "name")) {
            continue;
        }
        otf::NameTableRecord name;
        // One byte more than the text limit, all zero at the start, leaves room for the terminator
        // that the copy into the string relies on.
        char fifth[otf::kFifthTextLimit + 1] = {};
        if (name.Init(otf::kKindNameTableRecord, entry, image) && name.Load(image) &&
            name.GetFifthRecordText(fifth)) {
            text = fifth;
            return true;
        }
        return false;
    }
    return false;
}

FontPreview PreviewRevision(const std::string& fontPath, platform::FileIdentity folderIdentity,
                            const std::string& revisionPath) {
    FontPreview preview;
    std::vector<uint8_t> font;
    std::vector<uint8_t> revision;
    // Through the folder the search found it in, as the engine reads it.
    platform::FileFailure failure;
    std::unique_ptr<platform::OpenFolder> folder = revise::OpenFontFolder(fontPath, folderIdentity, failure);
    // The folder test comes first because the read goes through it; both failures give the same
    // status.
    if (!folder || revise::ReadFontFile(*folder, revise::SplitFontPath(fontPath).name, font, INT32_MAX) !=
                       platform::FileStatus::Ok) {
        preview.status = revise::kStatusFontUnusable;
        return preview;
    }
    // Tells whether the revision number could be read, not the file; a false here does not end the
    // preview.
    preview.fontRead = ReadFontRevision(font, preview.fontRevision);
    if (platform::Files().ReadWholeFile(revisionPath, revision, revise::kLargestRevisionFile) !=
        platform::FileStatus::Ok) {
        preview.status = revise::kStatusRevisionUnreadable;
        return preview;
    }
    {
        revise::RevisionFile parsed;
        // This parse only collects the names of the patched tables. If it fails the list stays
        // empty, and the status still comes from the revision run below.
        if (parsed.ReadFromBytes(revision)) {
            for (const auto& record : parsed.tables) {
                if (record->hasPatch != 0) {
                    preview.patchedTables.emplace_back(record->tagText);
                }
            }
        }
    }
    std::vector<uint8_t> revised;
    preview.status = revise::ReviseInMemory(font, revision, revised);
    preview.revised = preview.status == revise::kStatusOk;
    // The revised image is examined only after a successful run; otherwise these fields keep their
    // initial values.
    if (preview.revised) {
        ReadFontRevision(revised, preview.revisedFontRevision);
        preview.verifies = PaddedFileSum(revised) == kFontSumTarget;
    }
    return preview;
}

}  // namespace kanafix::tool
