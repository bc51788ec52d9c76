/*
 * Works out a dry run's outcome for one font on byte buffers: the font and the revision file are
 * each read whole, and the engine turns the two into a third buffer. The revision file is also
 * parsed here, only to list its table tags. A file that cannot be read sets the status and ends
 * the preview early, with the later fields at their defaults.
 */
#include "tool/report/font_preview.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "otf/byte_order.h"
#include "otf/font_view.h"
#include "otf/head_table.h"
#include "otf/limits.h"
#include "platform/platform.h"
#include "revise/installed_font_file.h"
#include "revise/revise_in_memory.h"
#include "revise/revision_file.h"

namespace kanafix::tool {
namespace {

uint32_t PaddedFileSum(const std::vector<uint8_t>& image) {
    return otf::PaddedChecksum(image);
}

}  // namespace

// On false, `fontRevision` keeps the value the caller gave it.
bool ReadFontRevision(const std::vector<uint8_t>& image, uint32_t& fontRevision) {
    otf::FontView view;
    otf::HeadTable head;
    const otf::TableEntry* entry = nullptr;
    if (!view.Parse(image) || !head.Parse(view.Find("head", &entry)) || entry == nullptr) {
        return false;
    }
    fontRevision = head.fontRevision;
    return true;
}

FontPreview PreviewRevision(const std::string& fontPath, platform::FileIdentity folderIdentity,
                            const std::string& revisionPath) {
    FontPreview preview;
    std::vector<uint8_t> font;
    std::vector<uint8_t> revision;
    // Through the folder the search found it in, as the engine reads it.
    platform::FileFailure failure;
    std::unique_ptr<platform::OpenFolder> folder = revise::OpenFontFolder(fontPath, folderIdentity, failure);
    // `folder` is tested before it is dereferenced. A folder that did not open and a font that
    // could not be read give the same status.
    if (!folder || revise::ReadFontFile(*folder, revise::SplitFontPath(fontPath).name, font, otf::kLargestFile) !=
                       platform::FileStatus::Ok) {
        preview.status = revise::kStatusFontUnusable;
        return preview;
    }
    // A head table that cannot be read does not end the preview: the engine still runs and gives
    // its own status.
    preview.fontRead = ReadFontRevision(font, preview.fontRevision);
    if (platform::Files().ReadWholeFile(revisionPath, revision, revise::kLargestRevisionFile) !=
        platform::FileStatus::Ok) {
        preview.status = revise::kStatusRevisionUnreadable;
        return preview;
    }
    {
        // A failed parse sets no status here, because ReviseInMemory gets the same raw bytes and
        // judges them itself. Tags are gathered before it runs, so a preview the engine refuses
        // may still list tables.
        revise::RevisionFile parsed;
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
    // Without an Ok status `verifies` stays false, so it tells something only when `revised` is
    // true.
    if (preview.revised) {
        ReadFontRevision(revised, preview.revisedFontRevision);
        // The head table stores the magic number minus the file's sum S taken with that field at
        // zero. Summing the finished file gives S + (magic - S) = magic, in 32-bit arithmetic.
        preview.verifies = PaddedFileSum(revised) == otf::kChecksumMagic;
    }
    return preview;
}

}  // namespace kanafix::tool
