// The assembly of the revised font: the revision file is read, and the
// revision core rebuilds every table of the loaded font into the revised
// image with the record 13 strings and the checksums.
#include <algorithm>
#include <new>
#include <vector>

#include "manifest/font_pins.h"
#include "revise/assemble_revised_font.h"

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

RevisionStatus AssembleRevisedFont(const LoadedFont& font, const RevisionSource& revision,
                                   const ProgressReporter& progress, RevisedFont& revised,
                                   RevisionOutcome& outcome) {
    revised = {};
    if (progress.Step(40, kStepOpening)) {
        return kStatusStopped;
    }
    RevisionFile revisionFile;
    std::vector<uint8_t> bytes;
    try {
        if (const RevisionStatus read = ReadRevisionBytes(revision, bytes, outcome.fault); read != kStatusOk) {
            return read;
        }
    } catch (const std::bad_alloc&) {
        outcome.fault = RevisionFault::NoMemory;
        return kStatusRevisionUnreadable;
    }
    if (!revisionFile.ReadFromBytes(std::move(bytes))) {
        outcome.fault = revisionFile.fault;
        return kStatusRevisionUnreadable;
    }
    try {
        for (const auto& record : revisionFile.tables) {
            if (record->hasPatch != 0) {
                outcome.patchedTables.emplace_back(record->tagText);
            }
        }
    } catch (const std::bad_alloc&) {
        outcome.patchedTables.clear();  // a report without the list
    }
    if (progress.Step(55, kStepReading)) {
        return kStatusStopped;
    }
    const RevisionStatus status =
        ReviseInstalledFont(font, revisionFile, progress, revised, outcome.fault, revision.pins);
    if (!revised.image.empty()) {
        outcome.revisedFontRevision = revised.fontRevision;
        outcome.verifies = revised.verifies;
    }
    return status;
}

RevisionStatus MakeRevisedFont(FontSource& source, const RevisionSource& revision,
                               const ProgressReporter& progress, RevisedFont& revised,
                               RevisionOutcome& outcome) {
    revised = {};
    LoadedFont font;
    const RevisionStatus status = LoadFont(source, progress, font, outcome);
    if (status != kStatusOk) {
        return status;
    }
    return AssembleRevisedFont(font, revision, progress, revised, outcome);
}

}  // namespace kanafix::revise
