#include "revise/revise_in_memory.h"

#include "revise/font_reviser.h"

namespace kanafix::revise {

RevisionStatus ReviseInMemory(const std::vector<uint8_t>& installedFont,
                              const std::vector<uint8_t>& revisionBytes,
                              std::vector<uint8_t>& revisedFont, RevisionFault* fault) {
    revisedFont.clear();
    FontReviser reviser;
    const std::string noPath;
    reviser.installedImage = installedFont;
    RevisionStatus status = reviser.LoadInstalledImage(noPath, nullptr, nullptr, 1, 0);
    if (status == kStatusOk) {
        status = reviser.ReviseLoadedFont(noPath, nullptr, noPath, &revisionBytes, nullptr, nullptr, 1, 0);
    }
    if (status == kStatusOk) {
        revisedFont = std::move(reviser.newImage);
    }
    if (fault != nullptr) {
        *fault = reviser.revisionFault;
    }
    return status;
}

}  // namespace kanafix::revise
