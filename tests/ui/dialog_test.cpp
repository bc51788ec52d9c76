// Modal and modeless dialogs: results, keys, the close box, pre-translation,
// the message pump and the answers of a ModalScript.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "test_templates.h"
#include "ui/dialog.h"
#include "ui/message_pump.h"
#include "ui/modal_script.h"

namespace kanafix::ui {
namespace {

using testing::kFullDialog;
using testing::kOtherButtonId;
using testing::kPlainDialog;
using testing::kStaticId;
using testing::kVisibleDialog;
using testing::RecordingDialog;

// Runs dialogs without a user and checks what they return and which messages reach them. For modal
// dialogs a ModalScript is set up before DoModal, holding answers filed by template id; DoModal
// returns once an answer has ended the dialog. Modeless dialogs are created directly and get their
// input through Window(), either at once or posted until PumpMessages runs. RecordingDialog notes
// the commands, system commands and pre-translated messages it receives, and the tests compare
// those lists.
constexpr int kVkTab = 0x09;

TEST(ModalDialogTest, ButtonsKeysAndTheCloseBoxGiveTheirResults) {
    struct Case {
        const char* name;
        // A function, because the answer has to be queued on the script that the loop creates for
        // the case.
        std::function<void(ModalScript&)> answer;
        int result;
        std::vector<int> commands;
        // Only the close box arrives as a system command; it still ends in command 2, like Esc.
        std::vector<int> sysCommands;
    };
    // Runs on the open dialog before the scripted Enter. The focus starts on button 1, so one Tab
    // moves it to button 2 and Enter then presses that instead of the default button.
    const auto tabThenEnter = [](Dialog& dialog) { dialog.Window()->PressKey(kVkTab, false); };
    const Case cases[] = {
        {"button 1", [](ModalScript& s) { s.Press(kFullDialog, 1); }, kIdOk, {1}, {}},
        {"button 2", [](ModalScript& s) { s.Press(kFullDialog, 2); }, kIdCancel, {2}, {}},
        {"Esc", [](ModalScript& s) { s.PressKey(kFullDialog, kVkEscape); }, kIdCancel, {2}, {}},
        {"Enter on the default button", [](ModalScript& s) { s.PressKey(kFullDialog, kVkReturn); },
         kIdOk, {1}, {}},
        {"Enter on the focused button 2",
         [&](ModalScript& s) { s.PressKey(kFullDialog, kVkReturn, tabThenEnter); }, kIdCancel, {2}, {}},
        {"close box", [](ModalScript& s) { s.CloseBox(kFullDialog); }, kIdCancel, {2}, {kScClose}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script for each case, so Pending() of 0 below proves that this case's own answer
        // was used.
        ModalScript script;
        c.answer(script);
        RecordingDialog dialog;
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.commands, c.commands);
        EXPECT_EQ(dialog.sysCommands, c.sysCommands);
        EXPECT_EQ(script.Pending(), 0u);
        EXPECT_TRUE(script.Unexpected().empty());
        EXPECT_FALSE(dialog.HasWindow());
    }
}

TEST(ModalDialogTest, WithoutASystemMenuTheCloseBoxDoesNothing) {
    ModalScript script;
    RecordingDialog dialog(kPlainDialog);
    bool stillOpen = false;
    // The callback runs while the dialog is open and before button 1 is pressed. Visibility has to
    // be noted here, since the window is gone once DoModal returns.
    script.Press(kPlainDialog, 1, [&](Dialog& shown) {
        shown.Window()->CloseBox();
        stillOpen = shown.IsWindowVisible();
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(dialog.sysCommands.empty());
    EXPECT_EQ(dialog.commands, std::vector<int>{1});
}

TEST(ModalDialogTest, TheScriptRecordsWhatTheDialogShows) {
    ModalScript script;
    script.Press(kFullDialog, 1);
    RecordingDialog dialog;
    dialog.DoModal();
    // Must be fatal, because the next line takes a reference to the first entry.
    ASSERT_EQ(script.Shown().size(), 1u);
    const ShownDialog& shown = script.Shown()[0];
    EXPECT_EQ(shown.templateId, kFullDialog);
    EXPECT_EQ(shown.caption, "全部の部品");
    EXPECT_EQ(shown.className, "CDialog");
    // The mixed line breaks are recorded as they are, not brought to one form.
    EXPECT_EQ(shown.TextOf(kStaticId), "一行目\r\n二行目\n三行目");
    EXPECT_EQ(shown.TextOf(testing::kLineEditId), "初期値");  // put there by the data exchange
    EXPECT_EQ(shown.TextOf(2), "いいえ");
    EXPECT_EQ(shown.focusedControlId, 1);  // the first control with a tab stop
}

TEST(ModalDialogTest, ADialogWithoutAnAnswerIsCancelledAndReported) {
    ModalScript script;
    script.Press(kPlainDialog, 1);  // waits for another dialog
    RecordingDialog dialog;
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(script.Unexpected(), std::vector<int>{kFullDialog});
    // An answer for another template is not used up by this dialog and stays queued.
    EXPECT_EQ(script.Pending(), 1u);
    EXPECT_TRUE(dialog.commands.empty());  // ended by the script, not by a button
}

TEST(ModalDialogTest, ADialogEndedDuringItsInitialisationIsNeverShown) {
    ModalScript script;
    RecordingDialog dialog;
    // No answer is queued, so a dialog that got as far as the script would return kIdCancel. The 7
    // therefore comes from the initialisation.
    dialog.endInInit = 7;
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_TRUE(script.Shown().empty());
}

TEST(ModalDialogTest, PreTranslationSeesKeysFirstAndCanConsumeThem) {
    ModalScript script;
    RecordingDialog dialog;
    dialog.consumeKeys = true;
    bool stillOpen = false;
    script.Press(kFullDialog, 1, [&](Dialog& shown) {
        // With false the key is handled before the call returns, so stillOpen can be read right
        // after both keys. Without the consuming, Esc would already have closed the dialog with
        // kIdCancel.
        shown.Window()->PressKey(kVkEscape, false);
        shown.Window()->PressKey(kVkReturn, false);
        stillOpen = shown.IsWindowVisible();
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(dialog.preTranslated.size(), 2u);  // once per key, not once per receiver
    EXPECT_EQ(dialog.preTranslated[0].message, kWmKeyDown);
    EXPECT_EQ(dialog.preTranslated[0].wParam, kVkEscape);
    EXPECT_EQ(dialog.preTranslated[1].wParam, kVkReturn);
    EXPECT_EQ(dialog.commands, std::vector<int>{1});  // only the click got through
}

TEST(ModelessDialogTest, CreatedHiddenShownOnRequestAndDetachedWhenDestroyed) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_FALSE(dialog.IsWindowVisible());
    // ShowWindow returns whether the window was visible before the call: false here, true for the
    // hide further down.
    EXPECT_FALSE(dialog.ShowWindow(kSwShow));
    EXPECT_TRUE(dialog.IsWindowVisible());
    dialog.UpdateWindow();
    EXPECT_EQ(dialog.lineEdit.GetWindowText(), "初期値");
    dialog.lineEdit.SetWindowText("新しい値");
    // Passing true copies from the controls into the members; lineText takes the new value through
    // this call.
    EXPECT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.lineText, "新しい値");
    EXPECT_TRUE(dialog.ShowWindow(kSwHide));
    EXPECT_FALSE(dialog.IsWindowVisible());

    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_FALSE(dialog.HasWindow());
    EXPECT_FALSE(dialog.lineEdit.IsBound());
    dialog.lineEdit.SetWindowText("nobody");  // does nothing
    EXPECT_EQ(dialog.lineEdit.GetWindowText(), "");
    // The first call removed the window, so a second one has nothing to destroy and reports false.
    EXPECT_FALSE(dialog.DestroyWindow());
}

TEST(ModelessDialogTest, AVisibleTemplateIsShownAtCreation) {
    RecordingDialog dialog(kVisibleDialog);
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_TRUE(dialog.IsWindowVisible());
}

TEST(ModelessDialogTest, AWindowGoesWithItsParent) {
    RecordingDialog parent;
    RecordingDialog child;
    ASSERT_TRUE(parent.Create(nullptr));
    ASSERT_TRUE(child.Create(&parent));
    EXPECT_EQ(child.Parent(), &parent);
    parent.DestroyWindow();
    // The child object itself lives on; it loses its window and the bindings of its controls.
    EXPECT_FALSE(child.HasWindow());
    EXPECT_FALSE(child.staticText.IsBound());
}

TEST(ModelessDialogTest, PostedInputWaitsForTheMessagePump) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    dialog.ShowWindow(kSwShow);
    // The true here and on the key posts the input instead of handling it at once, so no command
    // is recorded until the pump runs, and then in posting order.
    ASSERT_TRUE(dialog.Window()->ClickButton(kOtherButtonId, true));
    dialog.Window()->PressKey(kVkEscape, true);
    EXPECT_TRUE(dialog.commands.empty());
    PumpMessages();
#ifdef _WIN32
    // The thread's pump gives no dialog keyboard handling (only a modal loop
    // does): Esc reaches the focused button, which takes no such key.
    EXPECT_EQ(dialog.commands, (std::vector<int>{kOtherButtonId}));
    // Esc has not ended the dialog on this platform, so it is ended by hand to let the shared
    // checks below hold.
    dialog.EndDialog(kIdCancel);
#else
    EXPECT_EQ(dialog.commands, (std::vector<int>{kOtherButtonId, kIdCancel}));
#endif
    // Ending a modeless dialog hides it.
    EXPECT_FALSE(dialog.IsWindowVisible());
    // The window still exists after EndDialog; hiding is not destroying.
    EXPECT_TRUE(dialog.HasWindow());
}

TEST(ModelessDialogTest, TheSystemMenuCarriesAppendedItems) {
    RecordingDialog plain(kPlainDialog);
    ASSERT_TRUE(plain.Create(nullptr));
    // A template without a system menu gives an invalid menu object, which callers can test before
    // appending.
    EXPECT_FALSE(plain.GetSystemMenu().IsValid());

    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    dialog.ShowWindow(kSwShow);
    SystemMenu menu = dialog.GetSystemMenu();
    ASSERT_TRUE(menu.IsValid());
    menu.AppendSeparator();
    // Windows uses the low four bits of a system command id itself, so an appended id needs them
    // clear, as 0x10 has.
    menu.AppendItem(0x10, "情報(&A)...");
    // The window's own items (the close item among them), then the
    // separator and the item appended last.
    const std::vector<MenuItem> items = dialog.Window()->MenuItems();
    // The checks below step back two items from the end, so a shorter list must stop the test
    // here.
    ASSERT_GE(items.size(), 3u);
    EXPECT_EQ(std::count_if(items.begin(), items.end() - 2,
                            [](const MenuItem& item) { return item.id == kScClose; }),
              1);
    EXPECT_TRUE(items[items.size() - 2].separator);
    EXPECT_EQ(items.back().id, 0x10);
    EXPECT_EQ(items.back().text, "情報(&A)...");

    ASSERT_TRUE(dialog.Window()->ChooseMenuItem(0x10));
    // A chosen item of our own arrives as a system command and not as a button command.
    EXPECT_EQ(dialog.sysCommands, std::vector<int>{0x10});
    EXPECT_TRUE(dialog.commands.empty());
    ASSERT_TRUE(dialog.Window()->ChooseMenuItem(kScClose));
    // Choosing the close item turns into the cancel command, the same way as the close box.
    EXPECT_EQ(dialog.commands, std::vector<int>{kIdCancel});
}

TEST(SleepTest, AHookReceivesTheRequestedPauses) {
    std::vector<int> pauses;
    {
        // While the hook lives, Sleep hands it the milliseconds. The list it writes to is declared
        // outside the block and so outlives it.
        ScopedSleepHook hook([&](int ms) { pauses.push_back(ms); });
        Sleep(1);
        Sleep(1000);
    }
    Sleep(0);  // the real pause again
    // Still two entries: the Sleep(0) after the block no longer reached the hook.
    EXPECT_EQ(pauses, (std::vector<int>{1, 1000}));
}

}  // namespace
}  // namespace kanafix::ui
