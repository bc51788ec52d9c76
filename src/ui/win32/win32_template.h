// A dialog template as the Windows dialog manager reads it: an extended
// dialog template (DLGTEMPLATEEX) with one item per control, in memory. The
// caption, font, size, styles and every control's class, id, text, position
// and size in dialog units are those of the framework's template, so Windows
// lays the dialog out with the template's own font.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/dialog_template.h"

namespace kanafix::ui::win32 {

// Window styles of the dialog (the visible flag is left to the framework,
// which shows a window once its initialisation has run) and its extended
// styles.
uint32_t DialogStyle(const DialogTemplate& dialogTemplate);
uint32_t DialogExStyle(const DialogTemplate& dialogTemplate);

// Window style of one control.
uint32_t ControlStyle(const ControlTemplate& control);

// The template's words, DWORD-aligned as the dialog functions need them.
std::vector<uint32_t> BuildDialogTemplate(const DialogTemplate& dialogTemplate);

}  // namespace kanafix::ui::win32
