// The platform's file steps and the engine's own fixed reasons, in the
// language of the tool's messages. (The system's reasons come in the
// system's language already.)
#pragma once

#include <string>

#include "platform/file_types.h"
#include "tool/console.h"

namespace kanafix::tool {

// `step` in the console's language.
std::string StepText(const Console& console, platform::FileStep step);
// Why a step failed, in `language`: `ownReason` (a reason the engine words
// itself, naming `ownReasonPath` where it names a file) when it has one,
// else the system's `reason`.
std::string ReasonText(texts::Language language, platform::FileReason ownReason, const std::string& ownReasonPath,
                       const std::string& reason);

}  // namespace kanafix::tool
