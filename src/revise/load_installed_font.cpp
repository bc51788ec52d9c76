// Loading the installed font: the whole file, its offset table and one
// table record per directory entry.
#include <algorithm>
#include <cstdint>

#include "otf/byte_order.h"
#include "otf/font_view.h"
#include "otf/limits.h"
#include "revise/font_reviser.h"
#include "revise/font_source.h"
#include "revise/progress_report.h"

namespace kanafix::revise {
namespace {

bool IsKnownTag(const char* tagText) {
    return std::any_of(std::begin(KnownTableTags), std::end(KnownTableTags),
                       [&](const char* known) { return otf::TagTextEquals(tagText, known); });
}

}  // namespace

RevisionStatus FontReviser::LoadInstalledFont(const std::string& path, ProgressCallback callback,
                                              void* context, int fontCount, int fontIndex) {
    PathFontSource source(path);
    return LoadInstalledFont(source, ProgressReporter(path, callback, context, fontCount, fontIndex));
}

RevisionStatus FontReviser::LoadInstalledFont(FontSource& font, const ProgressReporter& progress) {
    Reset();
    ReadFontFacts facts;
    // Unreadable, not a regular file, too large for the signed 32-bit size,
    // or a short read: the installed font cannot be used.
    const platform::FileStatus read = font.Read(installedImage, facts);
    installedIdentity_ = facts.identity;
    installedAttributes_ = facts.attributes;
    if (read != platform::FileStatus::Ok) {
        if (read == platform::FileStatus::OpenFailed) {
            changed = ChangedSinceSearch::CannotOpen;  // gone, a link, or no regular file now
        } else if (read == platform::FileStatus::TooLarge) {
            // Grown past any font, or given holes: the search passes such a
            // file over, so it is not the one the search found eligible.
            changed = ChangedSinceSearch::NoLongerEligible;
        }
        installedImage.Release();
        return kStatusFontUnusable;
    }

    installedSize = static_cast<int32_t>(std::min<size_t>(installedImage.size(), otf::kLargestFile));
    // From here on the font was read whole: a failure is the font's shape,
    // not its reading.
    if (installedImage.empty() || installedImage.size() > otf::kLargestFile) {
        revisionFault = RevisionFault::FontNotUsable;
        return kStatusFontUnusable;
    }
    const bool reports = progress.HasContext();
    if (reports && progress.Step(10, kStepOpening)) {
        return kStatusStopped;
    }

    // The directory is walked once, by the view; the table records are made
    // from its entries.
    const std::span<const uint8_t> image(installedImage.data(), installedImage.size());
    otf::FontView& view = installedView_;
    RevisionStatus status = kStatusOk;
    otf::OffsetTable offsetTable;
    otf::Fault fault = otf::Fault::None;
    if (!otf::FontView::ReadOffsetTable(image, offsetTable, fault)) {
        revisionFault = RevisionFault::FontNotUsable;
        status = kStatusFontUnusable;  // not a CFF-flavoured OpenType font
    } else {
        sfntHeader.Fill(offsetTable);
        if (reports && progress.Step(20, kStepReading)) {
            return kStatusStopped;
        }
        // The directory or a table runs past the file.
        if (!view.Parse(image)) {
            revisionFault = RevisionFault::FontNotUsable;
            return kStatusFontUnusable;
        }
        for (const otf::TableEntry& entry : view.Records()) {
            char tagText[otf::kTagTextSize];
            otf::MakeTagText(tagText, entry.tag);
            auto table = std::make_unique<otf::TableRecord>();
            if (!IsKnownTag(tagText) || !table->Init(otf::kKindInstalledTable, entry, image)) {
                revisionFault = RevisionFault::FontNotUsable;
                return kStatusFontUnusable;
            }
            installedTables.push_back(std::move(table));
        }
    }

    if (reports && progress.Step(30, kStepTagsRead)) {
        return kStatusStopped;
    }
    return status;
}

}  // namespace kanafix::revise
