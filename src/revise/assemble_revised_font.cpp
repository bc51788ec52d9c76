// The assembly of the revised font: the revision file is read, and the
// revision core rebuilds every table of the loaded font into the revised
// image with the record 13 strings and the checksums.
#include "revise/font_reviser.h"
#include "revise/font_source.h"
#include "revise/progress_report.h"

namespace kanafix::revise {

RevisionStatus FontReviser::AssembleRevisedFont(const RevisionSource& revision,
                                                const ProgressReporter& progress) {
    revisionFault = RevisionFault::None;
    newImage.Release();
    if (progress.Step(40, kStepOpening)) {
        return kStatusStopped;
    }
    revisionFile = std::make_unique<RevisionFile>();
    const bool read = revision.bytes != nullptr ? revisionFile->ReadFromBytes(*revision.bytes)
                                                : revisionFile->Read(revision.path);
    if (!read) {
        revisionFault = revisionFile->fault;
        return kStatusRevisionUnreadable;
    }
    if (progress.Step(55, kStepReading)) {
        return kStatusStopped;
    }
    RevisedFont revised;
    const RevisionStatus status = ReviseInstalledFont(Installed(), *revisionFile, progress, revised, revisionFault,
                                                        revision.pins);
    if (status == kStatusOk || (status == kStatusStopped && !revised.image.empty())) {
        newImageSize = static_cast<uint32_t>(revised.image.size());
        newImage = std::move(revised.image);
        writtenSum = revised.wholeWordSum;
    }
    return status;
}

}  // namespace kanafix::revise
