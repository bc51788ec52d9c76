// What the engine needs to revise one installed font: where the search found
// it, which folder that was, and the revision file that accepted it. The
// engine takes it as given and never asks the catalogue again.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace kanafix::revise {

struct RevisionTarget {
    std::string fontPath;            // the installed font as the search found it
    platform::FileIdentity folder;   // its folder as the search saw it (unknown: not checked)
    std::string revisionPath;        // the revision file that accepted the font
    std::string fontName;            // the text its fifth name record must hold
    uint32_t versionLimit = 0;       // the highest fontRevision the revision file applies to
};

}  // namespace kanafix::revise
