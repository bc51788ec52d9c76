// The per-font entry: load, keep the record 13 strings, assemble into a
// temporary file, replace the installed font with it, verify it by reading
// it back, give it the fixed file times, delete the temporary file.
#include <cstdint>
#include <vector>

#include "catalog/revision_catalog.h"
#include "otf/byte_order.h"
#include "platform/platform.h"
#include "revise/font_reviser.h"
#include "revise/progress_report.h"

namespace kanafix::revise {
namespace {

// The file time every revised font gets: 1 December 2010, 00:00:00 local time.
platform::FileTime RevisedFontTime() {
    return platform::Sys().LocalTimeToFileTime(2010, 12, 1, 0, 0, 0);
}

// Reads the file at `path` into `buffer` and compares its word sum.
int VerifyInto(const std::string& path, uint32_t expected, std::vector<uint8_t>& buffer) {
    if (platform::Sys().ReadWholeFile(path, buffer, INT32_MAX) != platform::FileStatus::Ok ||
        buffer.empty()) {
        return 0;
    }
    return otf::WholeWordSum(buffer.data(), buffer.size()) == expected ? 1 : 0;
}

}  // namespace

RevisionStatus FontReviser::ReviseFont(const std::string& path, ProgressCallback callback,
                                       void* context, int fontCount, int fontIndex) {
    RevisionStatus status = LoadInstalledFont(path, callback, context, fontCount, fontIndex);
    if (status != kStatusOk) {
        ReleaseInstalledFont();
        return status;
    }
    if (ReadInstalledSerials() != 1) {
        return kStatusFontUnusable;
    }
    // A font found through the suffix rule may have no entry of its own.
    const catalog::RevisionEntry* entry = catalog::RevisionCatalog::Instance().FindEntryForFont(path);
    if (entry == nullptr) {
        return kStatusFontUnusable;
    }
    TemporaryFile temporary = TemporaryFile::Make();

    status = AssembleRevisedFont(path, entry, temporary, callback, context, fontCount, fontIndex);
    if (status == kStatusOk) {
        // Atomic: on failure the installed font stays as it was.
        if (platform::Sys().ReplaceFile(temporary.path, path) != platform::FileStatus::Ok) {
            status = kStatusNotInstalled;
        } else {
            // From here the revised font is in place; a stop only changes the
            // status, the remaining steps still run.
            const ProgressReporter progress(path, callback, context, fontCount, fontIndex);
            if (progress.StepFloating(100, kStepCopying)) {
                status = kStatusStopped;
            }
            // The installed image is done with: its buffer takes the read-back
            // instead of a fresh one of the same size.
            installedTables.clear();
            std::vector<uint8_t> buffer = std::move(installedImage);
            // The read-back comes before the file times: reading the file
            // afterwards would move its access time off the fixed time.
            const bool verified = VerifyInto(path, writtenSum, buffer) == 1;
            const bool timesSet =
                platform::Sys().SetFileTimes(path, RevisedFontTime()) == platform::FileStatus::Ok;
            if (!verified || !timesSet) {
                status = kStatusNotInstalled;
            }
        }
    }
    temporary.Remove();
    ReleaseInstalledFont();
    return status;
}

void FontReviser::ReleaseInstalledFont() {
    // The table records point into the image: they go with it.
    installedTables.clear();
    std::vector<uint8_t>().swap(installedImage);
}

int FontReviser::VerifyWrittenFont(const std::string& path, uint32_t expected) {
    std::vector<uint8_t> bytes;
    return VerifyInto(path, expected, bytes);
}

}  // namespace kanafix::revise
