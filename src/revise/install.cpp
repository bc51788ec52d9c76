// The per-font entries: the font's folder is reached without following
// links and checked to be the one the search saw; the font is loaded through
// it, tested again and revised; the revised image goes to its sink (in place
// of the font in one step, with the fixed file times, or into an unnamed
// temporary file), read back and verified before it counts as written.
#include <cstdint>

#include "platform/platform.h"
#include "revise/font_reviser.h"
#include "revise/font_source.h"
#include "revise/installed_font_file.h"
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

}  // namespace

RevisionStatus FontReviser::MakeRevisedFont(FontSource& font, const RevisionSource& revision,
                                             const RevisionTarget* recheck,
                                             const ProgressReporter& progress) {
    RevisionStatus status = LoadInstalledFont(font, progress);
    if (status != kStatusOk) {
        return status;
    }
    if (ReadInstalledSerials(installedView_) != 1) {
        revisionFault = RevisionFault::NoSerialStrings;
        return kStatusFontUnusable;
    }
    if (recheck != nullptr) {
        // No revision file is known for the font, or the font changed since
        // the search and the revision file no longer applies to it.
        if (recheck->revisionPath.empty()) {
            return kStatusFontUnusable;
        }
        if (!IsEligibleFont(installedView_, recheck->fontName.c_str(), recheck->versionLimit)) {
            changed = ChangedSinceSearch::NoLongerEligible;
            return kStatusFontUnusable;
        }
    }
    return AssembleRevisedFont(revision, progress);
}

platform::FileStatus FontReviser::PutRevisedFont(RevisedFontSink& sink) {
    // The installed image is done with before the new file is written.
    ReleaseInstalledFont();
    const platform::FileStatus put = sink.Put({newImage.data(), newImage.size()}, writtenSum, failure);
    newImage.Release();
    return put;
}

RevisionStatus FontReviser::ReviseFont(const RevisionTarget& target, ProgressCallback callback,
                                       void* context, int fontCount, int fontIndex) {
    failure = {};
    changed = ChangedSinceSearch::No;
    replacedAtRestart = false;
    replaced = false;
    alreadyRevised = false;
    // A folder swapped for a link, or for another folder, since the search:
    // nothing is read or written.
    std::unique_ptr<platform::OpenFolder> folder = OpenFontFolder(target.fontPath, target.folder, failure);
    if (!folder) {
        changed = FolderChange(failure);
        return kStatusNotInstalled;
    }
    const std::string name = SplitFontPath(target.fontPath).name;
    const ProgressReporter progress(target.fontPath, callback, context, fontCount, fontIndex);
    FolderFontSource source(*folder, name, target.fontPath);
    RevisionStatus status = MakeRevisedFont(source, {target.revisionPath, nullptr, target.pins.get()}, &target, progress);
    if (status == kStatusOk && LeaveUnchangedFont()) {
        return kStatusOk;
    }
    if (status == kStatusOk && keepCopy &&
        !keepCopy(InstalledCopy{target.fontPath, {installedImage.data(), installedImage.size()},
                                installedAttributes_, folder->Identity()},
                  failure)) {
        status = kStatusNotInstalled;
    }
    if (status != kStatusOk) {
        ReleaseInstalledFont();
        newImage.Release();
        return status;  // a stop at 90 leaves the font as it was
    }

    InstallSink sink(*folder, name, installedIdentity_);
    const platform::FileStatus installed = PutRevisedFont(sink);
    if (installed == platform::FileStatus::ReplacedAtRestart) {
        replacedAtRestart = true;
    } else if (installed != platform::FileStatus::Ok) {
        if (installed == platform::FileStatus::OpenFailed &&
            FontReplaced(*folder, name, installedIdentity_)) {
            changed = ChangedSinceSearch::Replaced;
        }
        return kStatusNotInstalled;  // the installed font is as it was
    }
    replaced = true;
    // The revised font is in place with its times; a stop changes only the
    // status.
    return progress.StepFloating(100, kStepCopying) ? kStatusStopped : kStatusOk;
}

RevisionStatus FontReviser::DryRunFont(const RevisionTarget& target, ProgressCallback callback,
                                       void* context, int fontCount, int fontIndex) {
    failure = {};
    changed = ChangedSinceSearch::No;
    alreadyRevised = false;
    std::unique_ptr<platform::OpenFolder> folder = OpenFontFolder(target.fontPath, target.folder, failure);
    if (!folder) {
        changed = FolderChange(failure);
        return kStatusNotInstalled;
    }
    const ProgressReporter progress(target.fontPath, callback, context, fontCount, fontIndex);
    FolderFontSource source(*folder, SplitFontPath(target.fontPath).name, target.fontPath);
    RevisionStatus status = MakeRevisedFont(source, {target.revisionPath, nullptr, target.pins.get()}, &target, progress);
    if (status == kStatusOk && !LeaveUnchangedFont()) {
        TemporaryFileSink sink;
        if (PutRevisedFont(sink) != platform::FileStatus::Ok) {
            status = kStatusNotInstalled;
        }
    }
    ReleaseInstalledFont();
    newImage.Release();
    return status;
}

}  // namespace kanafix::revise
