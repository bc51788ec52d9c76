// The engine's names of its file steps, and its own fixed reasons, in the
// language of the tool's messages. (The system's reasons come in the
// system's language already.)
#pragma once

#include <string>

#include "tool/console.h"

namespace kanafix::tool {

// `step` as the engine words it, in the console's language; a step the
// table does not know stays as it is.
std::string StepText(const Console& console, const std::string& step);
// The same for a reason the engine words itself.
std::string ReasonText(const Console& console, const std::string& reason);

}  // namespace kanafix::tool
