// A dialog window as it stands on the screen, with a caption bar drawn as a
// window manager would draw it (the offscreen platform has none), written
// to a PNG file.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "ui/qt/qt_dialog_window.h"
#include "ui/qt/qt_text.h"

namespace kanafix::ui::qt {

bool QtDialogWindow::SaveImage(const std::string& path) {
    const QPixmap client = grab();
    const QFontMetrics metrics(font());
    const int barHeight = metrics.height() + 12;
    QImage image(client.width() + 2, client.height() + barHeight + 1, QImage::Format_ARGB32);
    image.fill(QColor(0x70, 0x70, 0x70));
    QPainter painter(&image);
    // A caption bar as a window manager would draw it: icon, caption, close box.
    const QRect bar(1, 1, client.width(), barHeight - 1);
    painter.fillRect(bar, QColor(0x2a, 0x4f, 0x86));
    int textLeft = bar.left() + 8;
    if (!windowIcon().isNull()) {
        const int side = barHeight - 8;
        painter.drawPixmap(textLeft, bar.top() + (bar.height() - side) / 2,
                           windowIcon().pixmap(side, side));
        textLeft += side + 6;
    }
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(QRect(textLeft, bar.top(), bar.width() - textLeft - 30, bar.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
    if (HasSystemMenu()) {
        const int side = barHeight - 10;
        const QRect box(bar.right() - side - 6, bar.top() + (bar.height() - side) / 2, side, side);
        painter.fillRect(box, QColor(0xc4, 0x2b, 0x1c));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(box.topLeft() + QPoint(3, 3), box.bottomRight() - QPoint(3, 3));
        painter.drawLine(box.topRight() + QPoint(-3, 3), box.bottomLeft() + QPoint(3, -3));
    }
    painter.drawPixmap(1, barHeight, client);
    painter.end();
    return image.save(ToQString(path), "PNG");
}

}  // namespace kanafix::ui::qt
