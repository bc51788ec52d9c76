#include "revise/revise_in_memory.h"

#include "revise/font_reviser.h"
#include "revise/font_source.h"
#include "revise/revised_font_sink.h"

namespace kanafix::revise {

RevisionStatus ReviseInMemory(const std::vector<uint8_t>& installedFont,
                              const std::vector<uint8_t>& revisionBytes,
                              std::vector<uint8_t>& revisedFont, RevisionFault* fault) {
    revisedFont.clear();
    FontReviser reviser;
    const std::string noPath;
    const ProgressReporter silent(noPath, nullptr, nullptr, 1, 0);
    BytesFontSource source(installedFont);
    RevisionStatus status = reviser.MakeRevisedFont(source, {noPath, &revisionBytes}, nullptr, silent);
    if (status == kStatusOk) {
        MemorySink sink(revisedFont);
        if (reviser.PutRevisedFont(sink) != platform::FileStatus::Ok) {
            status = kStatusNotInstalled;
        }
    }
    if (fault != nullptr) {
        *fault = reviser.revisionFault;
    }
    return status;
}

}  // namespace kanafix::revise
