// Loading the installed font: the whole file, its offset table and one
// table record per directory entry.
#include <algorithm>
#include <cstdint>

#include "otf/byte_order.h"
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
        }
        installedImage.Release();
        return kStatusFontUnusable;
    }

    installedSize = static_cast<int32_t>(std::min<size_t>(installedImage.size(), INT32_MAX));
    if (installedImage.empty() || installedImage.size() > INT32_MAX) {
        return kStatusFontUnusable;
    }
    const bool reports = progress.HasContext();
    if (reports && progress.Step(10, kStepOpening)) {
        return kStatusStopped;
    }

    const std::span<const uint8_t> image(installedImage.data(), installedImage.size());
    RevisionStatus status = kStatusOk;
    if (!sfntHeader.Parse(image)) {
        status = kStatusFontUnusable;  // not a CFF-flavoured OpenType font
    } else {
        if (reports && progress.Step(20, kStepReading)) {
            return kStatusStopped;
        }
        for (uint32_t i = 0; i < sfntHeader.numTables; ++i) {
            const std::span<const uint8_t> entry = otf::DirectoryEntryAt(image, i);
            if (entry.empty()) {
                return kStatusFontUnusable;  // the directory runs past the file
            }
            char tagText[otf::kTagTextSize];
            otf::MakeTagText(tagText, entry.data());
            if (!IsKnownTag(tagText)) {
                return kStatusFontUnusable;
            }
            auto table = std::make_unique<otf::TableRecord>();
            if (!table->Init(otf::kKindInstalledTable, entry, image)) {
                return kStatusFontUnusable;  // the table runs past the file
            }
            installedTables.push_back(std::move(table));
        }
    }

    if (reports && progress.Step(30, kStepTagsRead)) {
        return kStatusStopped;
    }
    for (size_t i = 0; i < installedTables.size(); ++i) {
        installedTables[i]->directorySlot = static_cast<int32_t>(i);
    }
    return status;
}

}  // namespace kanafix::revise
