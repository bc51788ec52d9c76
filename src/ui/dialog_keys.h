// The dialog keyboard rules that every backend follows: Esc asks to cancel,
// Enter presses the focused push button or else the default button. A
// backend whose system applies these rules itself needs none of this; one
// that does not asks here.
#pragma once

#include <string>

#include "ui/dialog_template.h"

namespace kanafix::ui {

// What a key pressed in a dialog does.
struct DialogKeyAction {
    bool handled = false;  // false: the key goes to the focused control
    int command = 0;       // the command to send, or the button to press
    bool pressButton = false;  // true: press the button `command` (it ends up sending its id)
};

// The action of `virtualKey` in a dialog whose focused control is
// `focusedButtonId` when that is an enabled push button (kNoControlId
// otherwise), and whose default push button is `defaultButtonId`
// (kNoControlId when it has none).
DialogKeyAction DialogKey(int virtualKey, int focusedButtonId, int defaultButtonId);

// The id of the template's default push button, or kNoControlId.
int DefaultButtonId(const DialogTemplate& dialogTemplate);

// The text a static control shows: without no-prefix processing "&&" shows
// one "&" and a single "&" only marks the next letter as the control's
// mnemonic (not shown here); with kNoPrefix every "&" shows as it is.
std::string ShownStaticText(const std::string& text, bool noPrefix);

}  // namespace kanafix::ui
