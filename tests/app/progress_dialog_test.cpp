// The progress window and ReportProgress: figures and the wizard's texts, the stop and its
// confirmation, Enter and Esc, the pause after the last report.
#include <gtest/gtest.h>

#include "app/progress_dialog.h"
#include "app/res/resource.h"
#include "app/res/resources.h"
#include "app_test_support.h"
#include "revise/progress_report.h"
#include "ui/message_pump.h"
#include "ui/modal_script.h"

namespace kanafix::app {
namespace {

using testing::ControlText;

// Drives a progress window through ReportProgress and checks both what the user would see and what
// the caller gets back. SetUp creates and shows the shared window, ClickStop leaves a press in its
// queue, Report sends one event that handles the press, and Text and Bar read the controls
// afterwards, so a stop test runs in the order press, report, inspect. The fixture replaces
// sleeping with a recorder and keeps a script without answers, which lets the tests assert pauses
// and the absence of questions.
class ProgressDialogTest : public testing::AppTest {
protected:
    // Made as the main window makes it: created hidden, then shown.
    void SetUp() override {
        ASSERT_TRUE(progress.CreateModeless(nullptr));
        progress.ShowWindow(ui::kSwShow);
        progress.UpdateWindow();
    }

    std::string Text(int id) { return ControlText(progress, id); }
    // Gives -1 when the control is missing or is not a progress bar; the cast turns both cases
    // into null. The positions expected here lie in 0 to 100, so -1 cannot pass for one of them.
    int Bar(int id) {
        auto* bar = dynamic_cast<ui::ProgressBarWindow*>(progress.GetDlgItem(id));
        return bar ? bar->Pos() : -1;
    }
    // A click on 中　止 that waits in the queue, as a user's click does while
    // the engine works; the next report's pump handles it.
    void ClickStop() { ASSERT_TRUE(progress.Window()->ClickButton(IDC_PROGRESS_STOP, true)); }
    // Passes on the result of ReportProgress: 0 to go on, 1 when the user has confirmed the stop.
    // The defaults serve tests that care only about the figures or the question.
    int Report(int overall, int current, texts::ProgressStep step = revise::kStepOpening,
               std::string_view path = "/fonts/a.otf") {
        return ReportProgress({overall, current, step, path}, &progress);
    }

    // Declared before the hook that writes into it: members are destroyed in reverse order, so the
    // vector outlives the hook.
    std::vector<int> sleeps;
    ui::ScopedSleepHook sleepHook{[this](int ms) { sleeps.push_back(ms); }};
    ui::ModalScript script;  // no dialog may open unless a test expects it
    CProgressDialog progress;
};

TEST_F(ProgressDialogTest, StartsHiddenWithEmptyFieldsAndIsShownByAReport) {
    CProgressDialog fresh;
    ASSERT_TRUE(fresh.CreateModeless(nullptr));
    EXPECT_FALSE(fresh.IsWindowVisible());
    EXPECT_EQ(ReportProgress({0, 0, revise::kStepOpening, ""}, &fresh), 0);
    EXPECT_TRUE(fresh.IsWindowVisible());

    // These read the fixture's window, which has had no report yet. After one its percent fields
    // would hold "0%" rather than nothing.
    EXPECT_EQ(Bar(IDC_OVERALL_BAR), 0);
    EXPECT_EQ(Bar(IDC_CURRENT_BAR), 0);
    for (int id : {IDC_LINE_TEXT1, IDC_LINE_TEXT2, IDC_OVERALL_PERCENT, IDC_CURRENT_PERCENT}) {
        EXPECT_EQ(Text(id), "") << id;
    }
    progress.ShowWindow(ui::kSwHide);
    Report(1, 1);
    EXPECT_TRUE(progress.IsWindowVisible());
}

TEST_F(ProgressDialogTest, ShowsWhileItsOwnerIsHidden) {
    CProgressDialog owned;
    ASSERT_TRUE(owned.CreateModeless(&progress));
    progress.ShowWindow(ui::kSwHide);
    // The owner is hidden at this point, so the report has to make the owned window visible
    // regardless of it.
    EXPECT_EQ(ReportProgress({1, 2, revise::kStepOpening, ""}, &owned), 0);
    EXPECT_TRUE(owned.IsWindowVisible());
}

TEST_F(ProgressDialogTest, ReportsMoveTheBarsAndWriteFiguresAndTexts) {
    // Figures are written as they come, while the bars stay in 0 to 100: 120 gives "120%" with the
    // bar at 100, and -3 gives "-3%" with the bar at 0. The first line carries the whole path; a
    // step that names the file drops the folder and the last extension only, so "/f/b.c.otf"
    // becomes "b.c".
    struct Case {
        int overall, current;
        texts::ProgressStep step;
        const char* path;
        const char* line1;
        const char* line2;
        const char* overallText;
        const char* currentText;
        int overallBar, currentBar;
    } const cases[] = {
        {40, 75, revise::kStepCreating, "/fonts/N-QRZa.otf", "/fonts/N-QRZa.otfの改訂をしています。",
         "N-QRZaのファイルを作成しています。", "40%", "75%", 40, 75},
        {120, 0, revise::kStepTagsRead, "a", "aの改訂をしています。", "タグデータを読み込みました。", "120%", "0%",
         100, 0},
        {0, -3, revise::kStepCopying, "", "の改訂をしています。",
         "テンポラリフォルダからファイルをコピーしています。", "0%", "-3%", 0, 0},
        {5, 100, revise::kStepOpening, "/f/b.c.otf", "/f/b.c.otfの改訂をしています。",
         "b.cのファイルをオープンしています。", "5%", "100%", 5, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overallText);
        EXPECT_EQ(Report(c.overall, c.current, c.step, c.path), 0);
        EXPECT_EQ(Text(IDC_OVERALL_PERCENT), c.overallText);
        EXPECT_EQ(Text(IDC_CURRENT_PERCENT), c.currentText);
        EXPECT_EQ(Bar(IDC_OVERALL_BAR), c.overallBar);
        EXPECT_EQ(Bar(IDC_CURRENT_BAR), c.currentBar);
        EXPECT_EQ(Text(IDC_LINE_TEXT1), c.line1);
        EXPECT_EQ(Text(IDC_LINE_TEXT2), c.line2);
    }
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(ProgressDialogTest, EveryReportYieldsAndOnlyTheLastOneOfARunPauses) {
    // Each report sleeps 1 ms, and the further 1000 ms come only when both figures are 100. The
    // pairs 100/99 and 99/100 show that one full figure is not enough.
    const std::pair<std::pair<int, int>, std::vector<int>> cases[] = {
        {{100, 100}, {1, 1000}}, {{100, 99}, {1}}, {{99, 100}, {1}}, {{0, 0}, {1}}};
    for (const auto& [figures, pauses] : cases) {
        // The recorder keeps adding to the same vector, so without this a case would also see the
        // pauses of the one before.
        sleeps.clear();
        Report(figures.first, figures.second);
        EXPECT_EQ(sleeps, pauses) << figures.first << "/" << figures.second;
    }
}

TEST_F(ProgressDialogTest, EnterAndEscDoNothing) {
    Report(10, 10);
    // The first two keys are delivered at once and the third waits for the report's pump, so the
    // keys are tried both outside and inside a report.
    progress.Window()->PressKey(ui::kVkReturn, false);
    progress.Window()->PressKey(ui::kVkEscape, false);
    progress.Window()->PressKey(ui::kVkEscape, true);  // handled inside the report
    EXPECT_EQ(Report(20, 20), 0);
    EXPECT_TRUE(progress.IsWindowVisible());
    EXPECT_EQ(progress.StopRequested(), 0);
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(ProgressDialogTest, ADeclinedStopClearsTheRequestAndTheRunGoesOn) {
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc);
        // A new script for each round, so the counts below start from nothing.
        ui::ModalScript answers;
        std::string lineAtQuestion;
        const ui::Dialog* owner = nullptr;
        // Runs while the question is open, the only moment at which the text behind it and its
        // owner can be read.
        const auto inspect = [&](ui::Dialog& question) {
            lineAtQuestion = Text(IDC_LINE_TEXT1);
            owner = question.Parent();
        };
        if (byEsc) {
            answers.PressKey(IDD_MESSAGE_DIALOG, ui::kVkEscape, inspect);
        } else {
            answers.Press(IDD_MESSAGE_DIALOG, 2, inspect);  // いいえ
        }
        ClickStop();
        EXPECT_EQ(Report(30, 50, revise::kStepReading, "/今のフォント.otf"), 0);
        EXPECT_EQ(progress.StopRequested(), 0);
        // Has to stop the test on a mismatch, because the next line indexes the first shown
        // dialog.
        ASSERT_EQ(answers.ShownIds(), std::vector<int>{IDD_MESSAGE_DIALOG});
        EXPECT_EQ(answers.Shown()[0].TextOf(IDC_MESSAGE_EDIT), LoadString(IDS_STOP_REVISION));
        EXPECT_EQ(lineAtQuestion, "/今のフォント.otfの改訂をしています。");  // the report is shown before the question
        EXPECT_EQ(owner, &progress);  // the question belongs to the progress window
        EXPECT_EQ(Report(31, 60), 0);  // asks nothing
        EXPECT_EQ(answers.Shown().size(), 1u);
        EXPECT_TRUE(answers.Unexpected().empty());
    }
}

TEST_F(ProgressDialogTest, AConfirmedStopIsAskedAgainAtEveryReport) {
    ui::ModalScript answers;
    // Two answers for one click: a confirmed request stays set, so the second report asks again
    // without a new press. A declined one is cleared instead.
    answers.Press(IDD_MESSAGE_DIALOG, 1).Press(IDD_MESSAGE_DIALOG, 1);  // はい, はい
    ClickStop();
    EXPECT_EQ(Report(30, 50), 1);
    EXPECT_EQ(progress.StopRequested(), 1);
    EXPECT_EQ(Report(30, 60), 1);
    EXPECT_EQ(answers.ShownIds(), (std::vector<int>{IDD_MESSAGE_DIALOG, IDD_MESSAGE_DIALOG}));
    EXPECT_TRUE(answers.Unexpected().empty());
}

TEST_F(ProgressDialogTest, TwoPressesBeforeAReportAskOnce) {
    ui::ModalScript answers;
    // Only one answer is planned; a second question would lengthen ShownIds.
    answers.Press(IDD_MESSAGE_DIALOG, 2);
    ClickStop();
    ClickStop();
    EXPECT_EQ(Report(30, 50), 0);
    EXPECT_EQ(answers.ShownIds(), std::vector<int>{IDD_MESSAGE_DIALOG});
    EXPECT_TRUE(answers.Unexpected().empty());
}

}  // namespace
}  // namespace kanafix::app
