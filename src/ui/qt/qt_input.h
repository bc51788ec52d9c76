// Keys and clicks: the framework's virtual-key codes to and from Qt's, and
// the key presses and button clicks that scripts and tests send to a window
// as the user's own would arrive.
#pragma once

class QKeyEvent;
class QWidget;

namespace kanafix::ui::qt {

// The virtual-key code of a key event; 0 for keys the dialogs do not handle.
int VirtualKeyOf(const QKeyEvent& event);

// Presses and releases `virtualKey` on `target`: sent at once, or posted to
// the event queue.
void SendKey(QWidget* target, int virtualKey, bool posted);

// Presses and releases the left mouse button at the centre of `widget`.
void SendClick(QWidget* widget, bool posted);

}  // namespace kanafix::ui::qt
