// Makes the revision file that turns an installed font (OLD) into its
// revised form (NEW), and proves it: before handing the file out, the
// engine's own code applies it to OLD in memory, and the result must be NEW
// byte for byte, except where the engine itself writes (the record 13
// strings, which keep the installed copy's serial, the name and head
// checksums and checkSumAdjustment).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "revise/build_fault.h"

namespace kanafix::revise {

struct BuildOptions {
    // Default: the text of OLD's fifth name record.
    std::optional<std::string> fontName;
    // Default: OLD's head fontRevision.
    std::optional<uint32_t> versionLimit;
};

struct BuildResult {
    std::vector<uint8_t> revision;  // the revision file
    std::string fontName;
    uint32_t versionLimit = 0;
    int tableCount = 0;
    int patchedTables = 0;
};

// True with `result` filled, or false with the problem in `fault` (and no
// revision bytes); BuildFaultMessage words it.
bool BuildRevision(const std::vector<uint8_t>& oldFont, const std::vector<uint8_t>& newFont,
                   const BuildOptions& options, BuildResult& result, BuildFault& fault);

}  // namespace kanafix::revise
