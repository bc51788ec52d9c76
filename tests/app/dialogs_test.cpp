// The message dialogs, the start dialog and the about box, run modally and
// answered through their windows.
#include <gtest/gtest.h>

#include <functional>

#include "app/about_dialog.h"
#include "app/message_dialogs.h"
#include "app/res/resource.h"
#include "app/res/resources.h"
#include "app/start_dialog.h"
#include "app_test_support.h"
#include "ui/modal_script.h"

namespace kanafix::app {
namespace {

using testing::AppTest;
using testing::ControlText;
using testing::EditWraps;
using ui::ModalScript;

// The ways a test can end a dialog. Failure traces print the value as a number counted from 0, so
// "answer 2" is Esc and "answer 4" the close box. A new value also needs its own case in Give,
// which otherwise queues nothing.
enum class Answer { Button1, Button2, Esc, Enter, CloseBox };

// Queues one step in the script for the next dialog made from templateId. Button1 and Button2
// press the controls with ids 1 and 2, the numbers of kIdOk and kIdCancel. Each case may move
// inspect away, since one call runs one case.
void Give(ModalScript& script, int templateId, Answer answer, ModalScript::Inspector inspect = {}) {
    switch (answer) {
    case Answer::Button1:
        script.Press(templateId, 1, std::move(inspect));
        break;
    case Answer::Button2:
        script.Press(templateId, 2, std::move(inspect));
        break;
    case Answer::Esc:
        script.PressKey(templateId, ui::kVkEscape, std::move(inspect));
        break;
    case Answer::Enter:
        script.PressKey(templateId, ui::kVkReturn, std::move(inspect));
        break;
    case Answer::CloseBox:
        script.CloseBox(templateId, std::move(inspect));
        break;
    }
}

// Runs a message dialog of class T with `message`, answers it and returns the
// result; `shown` receives what it showed.
template <typename T>
int RunMessageDialog(const std::string& message, Answer answer, ui::ShownDialog& shown,
                     ModalScript::Inspector inspect = {}) {
    // DoModal returns only after the dialog has ended, so the answer is queued before it is
    // called. The template id comes from the dialog itself, which lets T alone decide which step
    // is queued.
    ModalScript script;
    T dialog;
    Give(script, dialog.TemplateId(), answer, std::move(inspect));
    dialog.SetMessage(message);
    const int result = dialog.DoModal();
    EXPECT_TRUE(script.Unexpected().empty());
    // front() on an empty list is undefined. When nothing was shown, `shown` keeps what the caller
    // passed in and the caller's own comparisons fail.
    if (!script.Shown().empty()) {
        shown = script.Shown().front();
    }
    return result;
}

// Runs each row once for each of its listed answers, 3 + 5 + 3 + 4 = 15 modal runs, with a new
// dialog and script every time. Enter is listed only for CEndDialog and CMessageDialog, and the
// close box for every dialog but CEndDialog, which the next test covers.
TEST_F(AppTest, MessageDialogsShowTheirMessageAndEndWithTheirButtons) {
    const std::string message = LoadString(IDS_STOP_REVISION);
    struct Case {
        const char* name;
        // Each lambda fixes T, so four separate instantiations of RunMessageDialog fit in one
        // table. They capture message by reference, which holds because the table does not outlive
        // the test body.
        std::function<int(Answer, ui::ShownDialog&)> run;
        int templateId, messageId;
        std::vector<std::pair<int, const char*>> buttons;
        // Maps each answer to the expected DoModal result. Esc ends even a dialog with one button
        // with kIdCancel, so a caller cannot take every return as an OK.
        std::vector<std::pair<Answer, int>> results;
    } const cases[] = {
        {"CEndDialog",
         [&](Answer a, ui::ShownDialog& s) { return RunMessageDialog<CEndDialog>(message, a, s); },
         IDD_END_DIALOG, IDC_MESSAGE_STATIC, {{1, "了解"}},
         {{Answer::Button1, ui::kIdOk}, {Answer::Enter, ui::kIdOk}, {Answer::Esc, ui::kIdCancel}}},
        {"CMessageDialog",
         [&](Answer a, ui::ShownDialog& s) { return RunMessageDialog<CMessageDialog>(message, a, s); },
         IDD_MESSAGE_DIALOG, IDC_MESSAGE_EDIT, {{1, "はい"}, {2, "いいえ"}},
         {{Answer::Button1, ui::kIdOk},
          {Answer::Enter, ui::kIdOk},
          {Answer::Button2, ui::kIdCancel},
          {Answer::Esc, ui::kIdCancel},
          {Answer::CloseBox, ui::kIdCancel}}},
        {"COKDialog",
         [&](Answer a, ui::ShownDialog& s) { return RunMessageDialog<COKDialog>(message, a, s); },
         IDD_OK_DIALOG, IDC_MESSAGE_EDIT, {{1, "了　解"}},
         {{Answer::Button1, ui::kIdOk}, {Answer::Esc, ui::kIdCancel}, {Answer::CloseBox, ui::kIdCancel}}},
        {"CNormalEndDialog",
         [&](Answer a, ui::ShownDialog& s) { return RunMessageDialog<CNormalEndDialog>(message, a, s); },
         IDD_NORMAL_END_DIALOG, IDC_MESSAGE_STATIC, {{1, "再起動"}, {2, "キャンセル"}},
         {{Answer::Button1, ui::kIdOk},
          {Answer::Button2, ui::kIdCancel},
          {Answer::Esc, ui::kIdCancel},
          {Answer::CloseBox, ui::kIdCancel}}},
    };
    for (const Case& c : cases) {
        for (const auto& [answer, result] : c.results) {
            SCOPED_TRACE(std::string(c.name) + " answer " + std::to_string(static_cast<int>(answer)));
            // A new record for every run: one kept across runs could let a dialog that was never
            // shown pass with the previous run's texts.
            ui::ShownDialog shown;
            EXPECT_EQ(c.run(answer, shown), result);
            EXPECT_EQ(shown.templateId, c.templateId);
            EXPECT_EQ(shown.className, c.name);
            EXPECT_EQ(shown.caption, "確　認");
            EXPECT_EQ(shown.TextOf(c.messageId), message);
            for (const auto& [id, text] : c.buttons) {
                EXPECT_EQ(shown.TextOf(id), text);
            }
            EXPECT_EQ(shown.focusedControlId, 1);
        }
    }
}

TEST_F(AppTest, EndDialogHasNoCloseBox) {
    ui::ShownDialog shown;
    bool stillOpen = false;
    const int result = RunMessageDialog<CEndDialog>("x", Answer::Button1, shown, [&](ui::Dialog& d) {
        d.Window()->CloseBox();
        stillOpen = d.IsWindowVisible();
    });
    // The close box gives kIdCancel in the other message dialogs; kIdOk here shows that button 1
    // ended this one.
    EXPECT_EQ(result, ui::kIdOk);
    EXPECT_TRUE(stillOpen);
}

TEST_F(AppTest, OnlyTheOkDialogScrollsALongLineSideways) {
    // Both flags start as the opposite of what is expected, so each check depends on its inspector
    // having run.
    bool okWraps = true;
    bool messageWraps = false;
    ui::ShownDialog shown;
    RunMessageDialog<COKDialog>("x", Answer::Button1, shown,
                                [&](ui::Dialog& d) { okWraps = EditWraps(d, IDC_MESSAGE_EDIT); });
    RunMessageDialog<CMessageDialog>("x", Answer::Button1, shown,
                                     [&](ui::Dialog& d) { messageWraps = EditWraps(d, IDC_MESSAGE_EDIT); });
    EXPECT_FALSE(okWraps);
    EXPECT_TRUE(messageWraps);
}

// ---- Start dialog ----------------------------------------------------------------

TEST_F(AppTest, StartDialogNamesTheFamilyInOneUnselectableRow) {
    ModalScript script;
    int rows = 0;
    std::string row;
    bool selectable = true;
    script.Press(IDD_START_DIALOG, 1, [&](ui::Dialog& dialog) {
        auto* list = dynamic_cast<ui::ListBoxWindow*>(dialog.GetDlgItem(IDC_FAMILY_LIST));
        // Inside a lambda ASSERT_NE returns from the lambda only. The test goes on, and the start
        // values of rows, row and selectable make the later checks fail.
        ASSERT_NE(list, nullptr);
        rows = list->Count();
        row = list->ItemText(0);
        selectable = list->AllowsSelection();
    });
    CStartDialog start;
    EXPECT_EQ(start.DoModal(), ui::kIdOk);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(row, "Torivane");
    EXPECT_FALSE(selectable);
    ASSERT_EQ(script.Shown().size(), 1u);
    const ui::ShownDialog& shown = script.Shown()[0];
    EXPECT_EQ(shown.caption, "Torivane 改訂プログラム");
    EXPECT_EQ(shown.TextOf(1), "次へ");
    EXPECT_EQ(shown.TextOf(2), "中　止");
    EXPECT_EQ(shown.focusedControlId, 1);
}

TEST_F(AppTest, StartDialogGoesOnWithEnterAndAsksBeforeItStops) {
    // Confirmed stops end the start dialog with kIdCancel.
    for (const Answer stop : {Answer::Button2, Answer::Esc}) {
        SCOPED_TRACE(static_cast<int>(stop));
        ModalScript script;
        // The start dialog's step comes first, but the confirmation opens while the start dialog
        // is still in DoModal. ShownIds therefore lists them in the order they opened, not the
        // order they ended.
        Give(script, IDD_START_DIALOG, stop);
        script.Press(IDD_MESSAGE_DIALOG, 1);  // はい
        CStartDialog start;
        EXPECT_EQ(start.DoModal(), ui::kIdCancel);
        ASSERT_EQ(script.ShownIds(), (std::vector<int>{IDD_START_DIALOG, IDD_MESSAGE_DIALOG}));
        EXPECT_EQ(script.Shown()[1].TextOf(IDC_MESSAGE_EDIT), LoadString(IDS_STOP_REVISION));
        EXPECT_TRUE(script.Unexpected().empty());
    }
    // Declined stops (いいえ, Esc or the close box of the confirmation) leave it
    // open; 次へ then goes on. Enter alone chooses 次へ.
    for (const Answer decline : {Answer::Button2, Answer::Esc, Answer::CloseBox}) {
        SCOPED_TRACE(static_cast<int>(decline));
        ModalScript script;
        bool stillOpen = false;
        // The inspector acts before the step's own press of button 1: it asks to stop, the
        // confirmation is declined, and only then does the press end the dialog with kIdOk.
        script.Press(IDD_START_DIALOG, 1, [&](ui::Dialog& dialog) {
            dialog.Window()->ClickButton(2, false);  // 中　止, answered below
            stillOpen = dialog.IsWindowVisible();
        });
        Give(script, IDD_MESSAGE_DIALOG, decline);
        CStartDialog start;
        EXPECT_EQ(start.DoModal(), ui::kIdOk);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(script.ShownIds(), (std::vector<int>{IDD_START_DIALOG, IDD_MESSAGE_DIALOG}));
        EXPECT_TRUE(script.Unexpected().empty());
    }
    ModalScript script;
    script.PressKey(IDD_START_DIALOG, ui::kVkReturn);
    CStartDialog start;
    EXPECT_EQ(start.DoModal(), ui::kIdOk);
    EXPECT_EQ(script.ShownIds(), std::vector<int>{IDD_START_DIALOG});
}

// ---- About box -------------------------------------------------------------------

TEST_F(AppTest, AboutBoxShowsNameVersionAndIcon) {
    ModalScript script;
    int iconWidth = 0;
    script.Press(IDD_ABOUTBOX, 1, [&](ui::Dialog& dialog) {
        for (ui::ControlWindow* control : dialog.Window()->Controls()) {
            if (control->Kind() == ui::ControlKind::Icon) {
                iconWidth = control->Width();
            }
        }
    });
    CAboutDialog about;
    EXPECT_EQ(about.DoModal(), ui::kIdOk);
    ASSERT_EQ(script.Shown().size(), 1u);
    const ui::ShownDialog& shown = script.Shown()[0];
    EXPECT_EQ(shown.caption, "Kanafixのﾊﾞｰｼﾞｮﾝ情報");
    ASSERT_EQ(shown.controls.size(), 4u);
    EXPECT_EQ(shown.controls[1].text, "Kanafix Version 1.0");
    // Any non-empty text will do, so this wording can change without touching the test.
    EXPECT_FALSE(shown.controls[2].text.empty());
    EXPECT_EQ(shown.TextOf(1), "OK");
    EXPECT_EQ(iconWidth, 32);
}

}  // namespace
}  // namespace kanafix::app
