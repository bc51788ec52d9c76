// The per-font entry: the font's folder is reached without following links
// and checked to be the one the search saw; the font is loaded through it,
// tested again and revised; the revised image is put in place of the font in
// one step, with the fixed file times, and verified before it appears.
#include <cerrno>
#include <cstdint>
#include <vector>

#include "otf/byte_order.h"
#include "platform/platform.h"
#include "revise/font_reviser.h"
#include "revise/installed_font_file.h"
#include "revise/progress_report.h"
#include "revise/word_sum_check.h"

namespace kanafix::revise {
namespace {

// The file time every revised font gets: 1 December 2010, 00:00:00 local time.
platform::FileTime RevisedFontTime() {
    return platform::Machine().LocalTimeToFileTime(2010, 12, 1, 0, 0, 0);
}

// What a failure to open the font's folder means: a folder that is missing,
// a link or another folder than the search saw has been replaced.
ChangedSinceSearch FolderChange(const platform::FileFailure& failure) {
    return failure.error == ELOOP || failure.error == ENOTDIR || failure.error == ENOENT ||
                   failure.error == 0
               ? ChangedSinceSearch::Replaced
               : ChangedSinceSearch::CannotOpen;
}

// True when `name` in `folder` is no longer the file `identity` (missing,
// a link, or another file).
bool FontReplaced(platform::OpenFolder& folder, const std::string& name, platform::FileIdentity identity) {
    std::unique_ptr<platform::ReadableFile> file;
    return folder.OpenFile(name, file) != platform::FileStatus::Ok || file->Identity() != identity;
}

}  // namespace

RevisionStatus FontReviser::ReviseFont(const RevisionTarget& target, ProgressCallback callback,
                                       void* context, int fontCount, int fontIndex) {
    failure = {};
    changed = ChangedSinceSearch::No;
    replacedAtRestart = false;
    // A folder swapped for a link, or for another folder, since the search:
    // nothing is read or written.
    std::unique_ptr<platform::OpenFolder> folder = OpenFontFolder(target.fontPath, target.folder, failure);
    if (!folder) {
        changed = FolderChange(failure);
        return kStatusNotInstalled;
    }
    const std::string name = SplitFontPath(target.fontPath).name;
    RevisionStatus status =
        LoadInstalledFont(*folder, name, target.fontPath, callback, context, fontCount, fontIndex);
    if (status == kStatusOk) {
        status = ReviseLoadedFont(target.fontPath, &target, target.revisionPath, nullptr, callback,
                                  context, fontCount, fontIndex);
    }
    if (status == kStatusOk && keepCopy &&
        !keepCopy(InstalledCopy{target.fontPath, installedImage, installedAttributes, folder->Identity()},
                  failure)) {
        status = kStatusNotInstalled;
    }
    // The installed image is done with before the new file is written.
    ReleaseInstalledFont();
    if (status != kStatusOk) {
        std::vector<uint8_t>().swap(newImage);
        return status;  // a stop at 90 leaves the font as it was
    }

    writtenSum += NewImageWholeWordSum();
    WordSumCheck check(writtenSum);
    const platform::FileStatus installed = folder->InstallFile(
        name, newImage, RevisedFontTime(), installedIdentity, check, failure);
    std::vector<uint8_t>().swap(newImage);
    if (installed == platform::FileStatus::ReplacedAtRestart) {
        replacedAtRestart = true;
    } else if (installed != platform::FileStatus::Ok) {
        if (installed == platform::FileStatus::OpenFailed &&
            FontReplaced(*folder, name, installedIdentity)) {
            changed = ChangedSinceSearch::Replaced;
        }
        return kStatusNotInstalled;  // the installed font is as it was
    }
    // The revised font is in place with its times; a stop changes only the
    // status.
    const ProgressReporter progress(target.fontPath, callback, context, fontCount, fontIndex);
    return progress.StepFloating(100, kStepCopying) ? kStatusStopped : kStatusOk;
}

RevisionStatus FontReviser::DryRunFont(const RevisionTarget& target, ProgressCallback callback,
                                       void* context, int fontCount, int fontIndex) {
    failure = {};
    changed = ChangedSinceSearch::No;
    std::unique_ptr<platform::OpenFolder> folder = OpenFontFolder(target.fontPath, target.folder, failure);
    if (!folder) {
        changed = FolderChange(failure);
        return kStatusNotInstalled;
    }
    RevisionStatus status = LoadInstalledFont(*folder, SplitFontPath(target.fontPath).name,
                                              target.fontPath, callback, context, fontCount, fontIndex);
    if (status == kStatusOk) {
        status = ReviseLoadedFont(target.fontPath, &target, target.revisionPath, nullptr, callback,
                                  context, fontCount, fontIndex);
    }
    ReleaseInstalledFont();
    if (status == kStatusOk) {
        writtenSum += NewImageWholeWordSum();
        WordSumCheck check(writtenSum);
        if (platform::Files().WriteUnnamedTemporaryFile(platform::Machine().TempFolder(), newImage, check,
                                                      failure) != platform::FileStatus::Ok) {
            status = kStatusNotInstalled;
        }
    }
    std::vector<uint8_t>().swap(newImage);
    return status;
}

RevisionStatus FontReviser::ReviseLoadedFont(const std::string& path, const RevisionTarget* recheck,
                                             const std::string& revisionPath,
                                             const std::vector<uint8_t>* revisionBytes,
                                             ProgressCallback callback, void* context,
                                             int fontCount, int fontIndex) {
    if (ReadInstalledSerials() != 1) {
        return kStatusFontUnusable;
    }
    if (recheck != nullptr) {
        // No revision file is known for the font, or the font changed since
        // the search and the revision file no longer applies to it.
        if (recheck->revisionPath.empty()) {
            return kStatusFontUnusable;
        }
        if (!IsEligibleImage(installedImage, recheck->fontName.c_str(), recheck->versionLimit)) {
            changed = ChangedSinceSearch::NoLongerEligible;
            return kStatusFontUnusable;
        }
    }
    return MakeRevisedImage(path, revisionPath, callback, context, fontCount, fontIndex, revisionBytes);
}

uint32_t FontReviser::NewImageWholeWordSum() const {
    // The image's word sum without its final partial word.
    return imageWordSum - otf::FinalPartialWord(newImage.data(), newImage.size());
}

void FontReviser::ReleaseInstalledFont() {
    // The table records point into the image: they go with it.
    installedTables.clear();
    std::vector<uint8_t>().swap(installedImage);
}

int FontReviser::VerifyWrittenFont(const std::string& path, uint32_t expected) {
    std::vector<uint8_t> bytes;
    if (platform::Files().ReadWholeFile(path, bytes, INT32_MAX) != platform::FileStatus::Ok ||
        bytes.empty()) {
        return 0;
    }
    return otf::WholeWordSum(bytes.data(), bytes.size()) == expected ? 1 : 0;
}

}  // namespace kanafix::revise
