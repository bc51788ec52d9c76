// The assembly of the revised font: the revision file is read, and the
// revision core rebuilds every table of the loaded font into the revised
// image with the record 13 strings and the checksums.
#include <algorithm>
#include <new>
#include <vector>

#include "manifest/font_pins.h"
#include "revise/font_reviser.h"
#include "revise/font_source.h"
#include "revise/progress_report.h"

namespace kanafix::revise {
namespace {

// The revision file's bytes, read once: the bytes the manifest's pins are
// checked against are the bytes that are parsed. With pins, a file longer
// than listed is not read (its length is compared first), and one of the
// listed length is hashed before anything parses it. 0, 7 (unreadable, or
// NotAsSigned) or 2 (the system's hash could not be used).
RevisionStatus ReadRevisionBytes(const RevisionSource& revision, std::vector<uint8_t>& bytes, RevisionFault& fault) {
    const manifest::RevisionPins* pins = revision.pins;
    if (revision.bytes != nullptr) {
        if (pins != nullptr && revision.bytes->size() != pins->fileLength) {
            fault = RevisionFault::NotAsSigned;
            return kStatusRevisionUnreadable;
        }
        bytes = *revision.bytes;
    } else {
        const uint64_t largest = pins != nullptr ? std::min<uint64_t>(pins->fileLength, kLargestRevisionFile)
                                                 : kLargestRevisionFile;
        const platform::FileStatus read = platform::Files().ReadWholeFile(revision.path, bytes, largest);
        if (read != platform::FileStatus::Ok) {
            const bool longer = read == platform::FileStatus::TooLarge && pins != nullptr;
            fault = longer ? RevisionFault::NotAsSigned : RevisionFault::Unreadable;
            return kStatusRevisionUnreadable;
        }
    }
    if (pins == nullptr) {
        return kStatusOk;
    }
    bool available = true;
    if (!manifest::RevisionBytesMatch(bytes, *pins, available)) {
        fault = RevisionFault::NotAsSigned;
        return available ? kStatusRevisionUnreadable : kStatusNotInstalled;
    }
    return kStatusOk;
}

}  // namespace

RevisionStatus FontReviser::AssembleRevisedFont(const RevisionSource& revision,
                                                const ProgressReporter& progress) {
    revisionFault = RevisionFault::None;
    newImage.Release();
    if (progress.Step(40, kStepOpening)) {
        return kStatusStopped;
    }
    revisionFile = std::make_unique<RevisionFile>();
    std::vector<uint8_t> bytes;
    try {
        if (const RevisionStatus read = ReadRevisionBytes(revision, bytes, revisionFault); read != kStatusOk) {
            return read;
        }
    } catch (const std::bad_alloc&) {
        revisionFault = RevisionFault::NoMemory;
        return kStatusRevisionUnreadable;
    }
    if (!revisionFile->ReadFromBytes(std::move(bytes))) {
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
