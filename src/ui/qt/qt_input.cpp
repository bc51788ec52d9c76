/*
 * Translates key codes in both directions and plays key strokes and clicks into widgets. SendKey
 * and SendClick each build a press and its matching release on the stack and leave the delivery to
 * Deliver. Sent events have been handled by the time the call returns; posted ones wait until the
 * event loop runs.
 */
#include "ui/qt/qt_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "ui/window_defs.h"

namespace kanafix::ui::qt {

namespace {

Qt::Key QtKeyOf(int virtualKey) {
    switch (virtualKey) {
    case kVkReturn:
        return Qt::Key_Return;
    case kVkEscape:
        return Qt::Key_Escape;
    case kVkSpace:
        return Qt::Key_Space;
    case kVkTab:
        return Qt::Key_Tab;
    default:
        // Letters and digits have the same code on both sides, so 0x41 is Qt::Key_A without a
        // table entry.
        return static_cast<Qt::Key>(virtualKey);
    }
}

// Only the four named keys carry text; the rest go out with an empty string, as bare keys without
// a typed character.
QString KeyText(Qt::Key key) {
    switch (key) {
    case Qt::Key_Return:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QString(QChar(0x1B));
    case Qt::Key_Space:
        return QStringLiteral(" ");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    default:
        return QString();
    }
}

// A press and its release, sent at once (the release only when the press
// left the target alive) or posted to the event queue.
void Deliver(QWidget* target, QEvent& press, QEvent& release, bool posted) {
    if (posted) {
        // The event queue deletes what is posted to it, so it gets heap clones and not the
        // caller's stack objects.
        QCoreApplication::postEvent(target, press.clone());
        QCoreApplication::postEvent(target, release.clone());
    } else {
        QPointer<QWidget> alive(target);
        QApplication::sendEvent(target, &press);
        if (alive) {
            QApplication::sendEvent(target, &release);
        }
    }
}

}  // namespace

int VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kVkReturn;
    case Qt::Key_Escape:
        return kVkEscape;
    case Qt::Key_Space:
        return kVkSpace;
    case Qt::Key_Tab:
        return kVkTab;
    default:
        break;
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return key;  // the same codes
    }
    // Zero tells the key filter to let the event pass without asking the dialog.
    return 0;
}

void SendKey(QWidget* target, int virtualKey, bool posted) {
    const Qt::Key key = QtKeyOf(virtualKey);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, KeyText(key));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, KeyText(key));
    Deliver(target, press, release, posted);
}

void SendClick(QWidget* widget, bool posted) {
    // QRectF keeps the half pixel: a 75 by 23 widget is clicked at (37.5, 11.5).
    const QPointF local = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The button set describes the state after the event, so the left button is already gone from
    // it here.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    Deliver(widget, press, release, posted);
}

}  // namespace kanafix::ui::qt
