// What makes programs use fonts changed on disk: a restart, or on Linux also
// a rebuilt font cache.
#pragma once

#include <string>

#include "tool/console.h"

namespace kanafix::tool {

// The line after a run that changed fonts: `restored` for fonts put back
// from their copies, otherwise revised ones.
inline std::string RestartAdvice(const Console& console, bool restored) {
    return console.Text(restored ? ToolText::RestartForRestored : ToolText::RestartForRevised);
}

}  // namespace kanafix::tool
