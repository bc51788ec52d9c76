// The search window and ReportSearchProgress, which words the search's reports.
#include <gtest/gtest.h>

#include "app/res/resource.h"
#include "app/res/resources.h"
#include "app/search_dialog.h"
#include "app_test_support.h"
#include "ui/modal_script.h"

namespace kanafix::app {
namespace {

using testing::ControlText;

// Exercises the search window in two ways: Report with a text calls UpdateStatus directly, and
// Report with a step goes through ReportSearchProgress, which words the text first. SetUp creates
// and shows the shared window, ClickStop queues a press that the next report handles, and Status
// reads the line on display. Both reports return 0 to go on and 1 once a stop is confirmed. The
// tests also fix the order of question and new text, which differs from that of the progress
// window.
class SearchDialogTest : public testing::AppTest {
protected:
    // Made as the main window makes it: created hidden, then shown.
    void SetUp() override {
        ASSERT_TRUE(search.CreateModeless(nullptr));
        search.ShowWindow(ui::kSwShow);
        search.UpdateWindow();
    }
    std::string Status() { return ControlText(search, IDC_SEARCH_STATUS); }
    void ClickStop() { ASSERT_TRUE(search.Window()->ClickButton(IDC_SEARCH_STOP, true)); }
    int Report(const std::string& text) { return search.UpdateStatus(text); }
    int Report(texts::SearchStep step, std::string_view folder) {
        return ReportSearchProgress({step, folder}, &search);
    }

    ui::ModalScript script;  // no dialog may open unless a test expects it
    CSearchDialog search;
};

TEST_F(SearchDialogTest, ShowsTheLatestReport) {
    CSearchDialog fresh;
    ASSERT_TRUE(fresh.CreateModeless(nullptr));
    EXPECT_FALSE(fresh.IsWindowVisible());
    EXPECT_EQ(ReportSearchProgress({texts::SearchStep::WalkingFolder, "/a/"}, &fresh), 0);
    EXPECT_TRUE(fresh.IsWindowVisible());

    // The shared window is still blank, as the report above went to the other one.
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Report(texts::SearchStep::DriveListed, "/"), 0);
    // The folder goes in front of a fixed phrase chosen by the step, so "/" leads straight into
    // the wording.
    EXPECT_EQ(Status(), "/ドライブを検索しました。");
    EXPECT_EQ(Report(texts::SearchStep::WalkingFolder, "/usr/share/fonts/"), 0);
    EXPECT_EQ(Status(), "/usr/share/fonts/を検索しています。");
    search.ShowWindow(ui::kSwHide);
    Report("x");
    EXPECT_TRUE(search.IsWindowVisible());
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(SearchDialogTest, EnterAndEscDoNothing) {
    Report("a");
    search.Window()->PressKey(ui::kVkReturn, false);
    // This key waits in the queue and is handled by the next report, unlike the one before it.
    search.Window()->PressKey(ui::kVkEscape, true);
    EXPECT_EQ(Report("b"), 0);
    EXPECT_TRUE(search.IsWindowVisible());
    EXPECT_EQ(search.StopRequested(), 0);
    EXPECT_TRUE(script.Shown().empty());
}

TEST_F(SearchDialogTest, ADeclinedStopIsAskedBeforeTheNewTextAndTheSearchGoesOn) {
    ui::ModalScript answers;
    std::string statusAtQuestion;
    const ui::Dialog* owner = nullptr;
    answers.Press(IDD_MESSAGE_DIALOG, 2, [&](ui::Dialog& question) {
        statusAtQuestion = Status();
        owner = question.Parent();
    });
    // Puts a known text on display, so the callback can tell whether the question comes before or
    // after the next one.
    Report("前の報告");
    ClickStop();
    EXPECT_EQ(Report("次の報告"), 0);
    // The old text is still there while the question is open; the new one is written only after
    // the answer.
    EXPECT_EQ(statusAtQuestion, "前の報告");
    EXPECT_EQ(owner, &search);  // the question belongs to the search window
    EXPECT_EQ(Status(), "次の報告");
    EXPECT_EQ(search.StopRequested(), 0);
    ASSERT_EQ(answers.ShownIds(), std::vector<int>{IDD_MESSAGE_DIALOG});
    EXPECT_EQ(answers.Shown()[0].TextOf(IDC_MESSAGE_EDIT), LoadString(IDS_STOP_SEARCH));
    EXPECT_EQ(Report("その次"), 0);  // asks nothing
    EXPECT_EQ(answers.Shown().size(), 1u);
}

TEST_F(SearchDialogTest, AConfirmedStopStillShowsTheTextAndIsAskedAgain) {
    ui::ModalScript answers;
    answers.Press(IDD_MESSAGE_DIALOG, 1).Press(IDD_MESSAGE_DIALOG, 1);
    ClickStop();
    ClickStop();  // two presses, one question
    // The result tells the caller to stop, yet the text that came with the report is written all
    // the same.
    EXPECT_EQ(Report("止める時の報告"), 1);
    EXPECT_EQ(Status(), "止める時の報告");
    EXPECT_EQ(answers.Shown().size(), 1u);
    // No new press is needed: the confirmed request stays set, so this report uses up the second
    // planned answer.
    EXPECT_EQ(Report("また"), 1);
    EXPECT_EQ(answers.Shown().size(), 2u);
    EXPECT_TRUE(answers.Unexpected().empty());
}

}  // namespace
}  // namespace kanafix::app
