/*
 * Runs the assembly with no path and a silent reporter on bytes the caller holds, and copies the
 * image out only on status 0.
 */
#include "revise/revise_in_memory.h"

#include <new>

#include "revise/assemble_revised_font.h"
#include "revise/font_source.h"

namespace kanafix::revise {

RevisionStatus ReviseInMemory(const std::vector<uint8_t>& installedFont,
                              const std::vector<uint8_t>& revisionBytes,
                              std::vector<uint8_t>& revisedFont, RevisionFault* fault) {
    // Cleared before the inputs are read, so it must not be the same vector as either of them.
    revisedFont.clear();
    const std::string noPath;
    const ProgressReporter silent(noPath, nullptr, nullptr, 1, 0);
    BytesFontSource source(installedFont);
    RevisedFont revised;
    RevisionOutcome outcome;
    RevisionStatus status = MakeRevisedFont(source, {noPath, &revisionBytes}, silent, revised, outcome);
    if (status == kStatusOk) {
        try {
            // This second copy of the font can itself run out of memory.
            revisedFont.assign(revised.image.data(), revised.image.data() + revised.image.size());
        } catch (const std::bad_alloc&) {
            status = kStatusNotInstalled;
        }
    }
    if (fault != nullptr) {
        *fault = outcome.fault;
    }
    return status;
}

}  // namespace kanafix::revise
