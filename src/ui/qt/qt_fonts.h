// Dialog fonts: the installed font that stands in for a template's font face,
// and the dialog base units measured from it.
#pragma once

#include <QFont>
#include <QString>
#include <string>

#include "ui/dialog_template.h"

namespace kanafix::ui::qt {

// The installed family used for a template's font face.
QString MappedFamily(const std::string& face);

// The dialog font of a template: the mapped family at the pixel height the
// point size has on the primary screen.
QFont DialogFont(const std::string& face, int pointSize);

// Average character width and height of `font`, as dialog units use them.
DialogBaseUnits MeasureBaseUnits(const QFont& font);

}  // namespace kanafix::ui::qt
