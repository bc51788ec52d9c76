// The per-font entries: the font's folder is reached without following
// links and checked to be the one the search saw; the font is loaded through
// it, tested again and revised; the revised image goes to its sink (in place
// of the font in one step, with the fixed file times, or into an unnamed
// temporary file), read back and verified before it counts as written.
#include <algorithm>
#include <cstdint>

#include "platform/platform.h"
#include "revise/assemble_revised_font.h"
#include "revise/font_reviser.h"
#include "revise/font_source.h"
#include "revise/installed_font_file.h"
#include "revise/loaded_font.h"
#include "revise/progress_report.h"
#include "revise/revised_font_sink.h"

namespace kanafix::revise {
namespace {

// What a failure to open the font's folder means: a folder that is missing,
// a link (or another reparse point) or no folder in its place, or another
// folder than the search saw (no system error, see OpenFontFolder), has
// been replaced; any other error (no access, the device) is not a change.
ChangedSinceSearch FolderChange(const platform::FileFailure& failure) {
    switch (failure.error) {
        case platform::FileError::None:
        case platform::FileError::NotFound:
        case platform::FileError::IsLink:
        case platform::FileError::NotFolder:
            return ChangedSinceSearch::Replaced;
        default:
            return ChangedSinceSearch::CannotOpen;
    }
}

// True when `name` in `folder` is no longer the file `identity` (missing,
// a link, or another file).
bool FontReplaced(platform::OpenFolder& folder, const std::string& name, platform::FileIdentity identity) {
    std::unique_ptr<platform::ReadableFile> file;
    return folder.OpenFile(name, file) != platform::FileStatus::Ok || file->Identity() != identity;
}

// Loads the font, tests it again against `target` (the file may have
// changed since the search) and assembles it.
RevisionStatus MakeTargetFont(FontSource& source, const RevisionTarget& target, const ProgressReporter& progress,
                              LoadedFont& font, RevisedFont& revised, RevisionOutcome& outcome) {
    RevisionStatus status = LoadFont(source, progress, font, outcome);
    if (status != kStatusOk) {
        return status;
    }
    // No revision file is known for the font, or the font changed since
    // the search and the revision file no longer applies to it.
    if (target.revisionPath.empty()) {
        return kStatusFontUnusable;
    }
    if (!IsEligibleFont(font, target.fontName.c_str(), target.versionLimit)) {
        outcome.changed = ChangedSinceSearch::NoLongerEligible;
        return kStatusFontUnusable;
    }
    return AssembleRevisedFont(font, {target.revisionPath, nullptr, target.pins.get()}, progress, revised, outcome);
}

// The revised font equals the installed font byte for byte.
bool SameBytes(const RevisedFont& revised, const LoadedFont& font) {
    return !revised.image.empty() && revised.image.size() == font.bytes.size() &&
           std::equal(revised.image.data(), revised.image.data() + revised.image.size(), font.bytes.data());
}

}  // namespace

RevisionOutcome Revise(const RevisionTarget& target, RevisedFontSink& sink, const RevisionOptions& options) {
    RevisionOutcome outcome;
    // A folder swapped for a link, or for another folder, since the search:
    // nothing is read or written.
    std::unique_ptr<platform::OpenFolder> folder =
        OpenFontFolder(target.fontPath, target.folder, outcome.failure);
    if (!folder) {
        outcome.changed = FolderChange(outcome.failure);
        outcome.status = kStatusNotInstalled;
        return outcome;
    }
    const std::string name = SplitFontPath(target.fontPath).name;
    const ProgressReporter progress(target.fontPath, options.callback, options.context, options.fontCount,
                                    options.fontIndex);
    FolderFontSource source(*folder, name, target.fontPath);
    LoadedFont font;
    RevisedFont revised;
    outcome.status = MakeTargetFont(source, target, progress, font, revised, outcome);
    if (outcome.status != kStatusOk) {
        return outcome;  // a stop at 90 leaves the font as it was
    }
    // A revised font that came out as it is installed is not rewritten, so
    // a revision that does not settle does no harm.
    if (SameBytes(revised, font)) {
        outcome.alreadyRevised = true;
        return outcome;
    }
    if (options.keepCopy &&
        !options.keepCopy(InstalledCopy{target.fontPath, font.Image(), font.attributes, folder->Identity()},
                          outcome.failure)) {
        outcome.status = kStatusNotInstalled;
        return outcome;
    }

    // The installed image is done with before the new file is written.
    const platform::FileIdentity identity = font.identity;
    font.Release();
    const platform::FileStatus put = sink.Put({revised.image.data(), revised.image.size()}, revised.wholeWordSum,
                                              InstalledPlace{*folder, name, identity}, outcome.failure);
    revised.image.Release();
    if (!sink.ReplacesFont()) {
        outcome.status = put == platform::FileStatus::Ok ? kStatusOk : kStatusNotInstalled;
        return outcome;
    }
    if (put == platform::FileStatus::ReplacedAtRestart) {
        outcome.replacedAtRestart = true;
    } else if (put != platform::FileStatus::Ok) {
        if (put == platform::FileStatus::OpenFailed && FontReplaced(*folder, name, identity)) {
            outcome.changed = ChangedSinceSearch::Replaced;
        }
        outcome.status = kStatusNotInstalled;  // the installed font is as it was
        return outcome;
    }
    outcome.replaced = true;
    // The revised font is in place with its times; a stop changes only the
    // status.
    outcome.status = progress.StepFloating(100, kStepCopying) ? kStatusStopped : kStatusOk;
    return outcome;
}

RevisionOutcome FontReviser::ReviseFont(const RevisionTarget& target, const RevisionOptions& options) {
    InstallSink sink;
    return Revise(target, sink, options);
}

RevisionOutcome FontReviser::DryRunFont(const RevisionTarget& target, const RevisionOptions& options) {
    TemporaryFileSink sink;
    return Revise(target, sink, options);
}

}  // namespace kanafix::revise
