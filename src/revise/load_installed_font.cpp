// Loading the installed font: the whole file, its offset table and one
// table record per directory entry.
#include <algorithm>
#include <cstdint>

#include "otf/byte_order.h"
#include "platform/platform.h"
#include "revise/font_reviser.h"
#include "revise/installed_font_file.h"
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
    Reset();
    // Unreadable, not a regular file, too large for the signed 32-bit size,
    // or a short read: the installed font cannot be used.
    if (platform::Files().ReadWholeFile(path, installedImage, INT32_MAX) != platform::FileStatus::Ok) {
        std::vector<uint8_t>().swap(installedImage);
        return kStatusFontUnusable;
    }
    return LoadInstalledImage(path, callback, context, fontCount, fontIndex);
}

RevisionStatus FontReviser::LoadInstalledFont(platform::OpenFolder& folder, const std::string& name,
                                              const std::string& path, ProgressCallback callback,
                                              void* context, int fontCount, int fontIndex) {
    Reset();
    installedIdentity = {};
    installedAttributes = {};
    const platform::FileStatus read =
        ReadFontFile(folder, name, installedImage, INT32_MAX, &installedIdentity, &installedAttributes);
    if (read != platform::FileStatus::Ok) {
        if (read == platform::FileStatus::OpenFailed) {
            changed = ChangedSinceSearch::CannotOpen;  // gone, a link, or no regular file now
        }
        std::vector<uint8_t>().swap(installedImage);
        return kStatusFontUnusable;
    }
    return LoadInstalledImage(path, callback, context, fontCount, fontIndex);
}

RevisionStatus FontReviser::LoadInstalledImage(const std::string& path, ProgressCallback callback,
                                               void* context, int fontCount, int fontIndex) {
    installedSize = static_cast<int32_t>(std::min<size_t>(installedImage.size(), INT32_MAX));
    if (installedImage.empty() || installedImage.size() > INT32_MAX) {
        return kStatusFontUnusable;
    }
    const ProgressReporter progress(path, callback, context, fontCount, fontIndex);
    const bool reports = progress.HasContext();
    if (reports && progress.Step(10, kStepOpening)) {
        return kStatusStopped;
    }

    RevisionStatus status = kStatusOk;
    if (!sfntHeader.Parse(installedImage)) {
        status = kStatusFontUnusable;  // not a CFF-flavoured OpenType font
    } else {
        if (reports && progress.Step(20, kStepReading)) {
            return kStatusStopped;
        }
        for (uint32_t i = 0; i < sfntHeader.numTables; ++i) {
            const std::span<const uint8_t> entry = otf::DirectoryEntryAt(installedImage, i);
            if (entry.empty()) {
                return kStatusFontUnusable;  // the directory runs past the file
            }
            char tagText[otf::kTagTextSize];
            otf::MakeTagText(tagText, entry.data());
            if (!IsKnownTag(tagText)) {
                return kStatusFontUnusable;
            }
            auto table = std::make_unique<otf::TableRecord>();
            if (!table->Init(otf::kKindInstalledTable, entry, installedImage)) {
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
