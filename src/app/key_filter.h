// The pre-translation shared by the progress and search windows.
#pragma once

#include "ui/window_defs.h"

namespace kanafix::app {

// True for a key-down of Enter or Esc: such a key is consumed, so that neither
// can close, cancel or stop the window; only its 中止 button asks to stop.
inline bool IsEnterOrEscape(const ui::Message& message) {
    return message.message == ui::kWmKeyDown &&
           (message.wParam == ui::kVkReturn || message.wParam == ui::kVkEscape);
}

}  // namespace kanafix::app
