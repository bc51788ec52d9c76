// Loading the installed font: the whole file, its directory checked once,
// its name table parsed once and its record 13 strings.
#include <cstdint>

#include "otf/head_table.h"
#include "otf/known_tags.h"
#include "otf/limits.h"
#include "revise/font_source.h"
#include "revise/loaded_font.h"

namespace kanafix::revise {

std::optional<uint32_t> LoadedFont::FontRevision() const {
    otf::HeadTable head;
    if (!view.Ok() || !head.Parse(view.Find("head", nullptr))) {
        return std::nullopt;
    }
    return head.fontRevision;
}

void LoadedFont::Release() {
    names = otf::NameTable();
    view = otf::FontView();
    bytes.Release();
}

RevisionStatus LoadFont(FontSource& source, const ProgressReporter& progress, LoadedFont& font,
                        RevisionOutcome& outcome) {
    font.Release();
    ReadFontFacts facts;
    // Unreadable, not a regular file, too large for the signed 32-bit size,
    // or a short read: the installed font cannot be used.
    const platform::FileStatus read = source.Read(font.bytes, facts);
    font.identity = facts.identity;
    font.attributes = facts.attributes;
    if (read != platform::FileStatus::Ok) {
        if (read == platform::FileStatus::OpenFailed) {
            outcome.changed = ChangedSinceSearch::CannotOpen;  // gone, a link, or no regular file now
        } else if (read == platform::FileStatus::TooLarge) {
            // Grown past any font, or given holes: the search passes such a
            // file over, so it is not the one the search found eligible.
            outcome.changed = ChangedSinceSearch::NoLongerEligible;
        }
        font.bytes.Release();
        return kStatusFontUnusable;
    }
    // From here on the font was read whole: a failure is the font's shape,
    // not its reading.
    if (font.bytes.empty() || font.bytes.size() > otf::kLargestFile) {
        outcome.fault = RevisionFault::FontNotUsable;
        return kStatusFontUnusable;
    }
    const bool reports = progress.HasContext();
    if (reports && progress.Step(10, kStepOpening)) {
        return kStatusStopped;
    }

    const std::span<const uint8_t> image = font.Image();
    otf::SfntHeader header;
    if (!header.Parse(image)) {
        // Not a CFF-flavoured OpenType font.
        outcome.fault = RevisionFault::FontNotUsable;
        return reports && progress.Step(30, kStepTagsRead) ? kStatusStopped : kStatusFontUnusable;
    }
    if (reports && progress.Step(20, kStepReading)) {
        return kStatusStopped;
    }
    // The directory or a table runs past the file, or a table is not one
    // the family's fonts have.
    if (!font.view.Parse(image)) {
        outcome.fault = RevisionFault::FontNotUsable;
        return kStatusFontUnusable;
    }
    outcome.fontRevision = font.FontRevision();
    for (const otf::TableRecord& table : font.view.Records()) {
        if (!otf::IsKnownTag(table.tag)) {
            outcome.fault = RevisionFault::FontNotUsable;
            return kStatusFontUnusable;
        }
    }
    if (reports && progress.Step(30, kStepTagsRead)) {
        return kStatusStopped;
    }

    // A string longer than the buffers counts as missing.
    font.names.Parse(font.view.Find("name", nullptr));
    if (!font.names.GetSerialNumberTexts(font.serials.mac, font.serials.win)) {
        outcome.fault = RevisionFault::NoSerialStrings;
        return kStatusFontUnusable;
    }
    return kStatusOk;
}

}  // namespace kanafix::revise
