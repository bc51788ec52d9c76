// The program's icon (icon 128): drawn at any size, and written as an icon
// file holding several sizes for the Windows resources.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/dialog_template.h"

namespace kanafix::app {

// The size the dialog framework shows the icon at.
inline constexpr int kProgramIconSize = 32;
// The sizes the icon file holds: the small icon, the icon, the large icon.
inline constexpr int kIconFileSizes[] = {16, 32, 48};

// The icon drawn at `size` x `size` pixels (nothing for a size below 1).
ui::IconImage DrawProgramIcon(int size);

// An icon file (.ico) holding `images` as 32-bit images with alpha and their
// AND masks. Images wider or higher than 256 pixels, or empty ones, are left
// out.
std::vector<uint8_t> MakeIconFile(const std::vector<ui::IconImage>& images);

// The icon file of the program: every size of kIconFileSizes.
std::vector<uint8_t> MakeProgramIconFile();

// A PNG file of `image` (the desktop entry's icons).
std::vector<uint8_t> MakePngFile(const ui::IconImage& image);

}  // namespace kanafix::app
