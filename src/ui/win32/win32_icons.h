// Icons for windows and icon controls: the program's own icon resource when
// the executable carries one under that id (every size Windows asks for),
// otherwise an icon made from the framework's drawn image.
#pragma once

#include "ui/dialog_template.h"
#include "ui/win32/win32_windows.h"

namespace kanafix::ui::win32 {

// An icon of `size` x `size` pixels for the icon resource `iconId`, or for
// `image` when the executable has no such resource (`image` may be null).
// Null when neither gives one. The caller destroys it (DestroyIcon).
HICON MakeIcon(int iconId, const IconImage* image, int size);

}  // namespace kanafix::ui::win32
