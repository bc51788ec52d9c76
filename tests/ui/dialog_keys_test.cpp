// The keyboard rules of a dialog and the text a static control shows.
#include <gtest/gtest.h>

#include "ui/dialog_keys.h"
#include "ui/window_defs.h"

namespace kanafix::ui {
namespace {

// Checks the decisions behind dialog keys, static texts and default buttons as plain functions,
// with no window created. DialogKey turns a key and two button ids into an action, ShownStaticText
// turns a stored text into the shown one, and DefaultButtonId searches a template. kNoControlId
// stands for "no such button" both as an argument and as a result.
TEST(DialogKeysTest, EscCancelsAndEnterPressesTheFocusedOrTheDefaultButton) {
    struct Case {
        const char* name;
        int key, focused, defaultButton;
        // pressButton tells a button press from a bare command. Enter with button 7 focused
        // presses 7 ahead of default button 1, while Esc yields kIdCancel without a press,
        // whatever has the focus.
        bool handled, pressButton;
        int command;
    } const cases[] = {
        {"Esc", kVkEscape, 7, 1, true, false, kIdCancel},
        {"Enter on a focused button", kVkReturn, 7, 1, true, true, 7},
        {"Enter, no focused button", kVkReturn, kNoControlId, 1, true, true, 1},
        {"Enter, no button at all", kVkReturn, kNoControlId, kNoControlId, true, false, kIdOk},
        {"Tab goes to the control", kVkTab, 7, 1, false, false, 0},
        {"Space goes to the control", kVkSpace, 7, 1, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DialogKeyAction action = DialogKey(c.key, c.focused, c.defaultButton);
        EXPECT_EQ(action.handled, c.handled);
        EXPECT_EQ(action.pressButton, c.pressButton);
        EXPECT_EQ(action.command, c.command);
    }
}

TEST(DialogKeysTest, APrefixMarksAMnemonicUnlessTheStaticTakesTextAsItIs) {
    struct Case {
        const char* text;
        // Read from left to right: in "&&&x" the first two give one "&", and the third marks the x
        // and disappears, leaving "&x". A final "&" with nothing to mark is dropped too.
        const char* withPrefix;
    } const cases[] = {
        {"情報(&A)...", "情報(A)..."},
        {"C:\\Fonts\\R&D\\N-QRZa.otf", "C:\\Fonts\\RD\\N-QRZa.otf"},
        {"a && b", "a & b"},
        {"末尾&", "末尾"},
        {"&&&x", "&x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShownStaticText(c.text, false), c.withPrefix);
        // A path such as the one with "R&D" keeps its "&" only this way.
        EXPECT_EQ(ShownStaticText(c.text, true), c.text);
    }
}

TEST(DialogKeysTest, TheDefaultButtonOfATemplate) {
    DialogTemplate dialogTemplate;
    EXPECT_EQ(DefaultButtonId(dialogTemplate), kNoControlId);
    dialogTemplate.controls = {MakeControl(2, ControlKind::PushButton, "b", 0, 0, 1, 1),
                               MakeControl(5, ControlKind::DefaultPushButton, "a", 0, 0, 1, 1)};
    // The kind decides, not the position: the ordinary button 2 comes first in the template and is
    // passed over.
    EXPECT_EQ(DefaultButtonId(dialogTemplate), 5);
}

}  // namespace
}  // namespace kanafix::ui
