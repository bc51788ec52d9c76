/*
 * Wraps an icon's pixel array as an image and turns it into a pixmap, once the array proves large
 * enough for the stated size.
 */
#include "ui/qt/qt_icons.h"

#include <QImage>

namespace kanafix::ui::qt {

QPixmap PixmapOf(const IconImage& icon) {
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.argb.size() < static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height)) {
        return QPixmap();
    }
    const QImage image(reinterpret_cast<const uchar*>(icon.argb.data()), icon.width, icon.height,
                       icon.width * 4, QImage::Format_ARGB32);
    // The QImage above only borrows the icon's memory, while the copy owns its pixels.
    return QPixmap::fromImage(image.copy());
}

}  // namespace kanafix::ui::qt
