// What the engine needs to revise one installed font: where the search found
// it, which folder that was, and the revision file that accepted it. The
// engine takes it as given and never asks the catalogue again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "manifest/manifest.h"

#include "platform/platform.h"

namespace kanafix::revise {

struct RevisionTarget {
    std::string fontPath;            // the installed font as the search found it
    platform::FileIdentity folder;   // its folder as the search saw it (unknown: not checked)
    std::string revisionPath;        // the revision file that accepted the font
    std::string fontName;            // the text its fifth name record must hold
    uint32_t versionLimit = 0;       // the highest fontRevision the revision file applies to
    // What a signed manifest pins of the revision file and its result; null
    // for a host folder without one.
    std::shared_ptr<const manifest::RevisionPins> pins;
};

}  // namespace kanafix::revise
