// Icons for windows and icon controls, made from the framework's drawn image.
#pragma once

#include <QPixmap>

#include "ui/dialog_template.h"

namespace kanafix::ui::qt {

// The icon's pixels as a pixmap; a null pixmap when the image is empty or
// holds fewer pixels than its size says.
QPixmap PixmapOf(const IconImage& icon);

}  // namespace kanafix::ui::qt
