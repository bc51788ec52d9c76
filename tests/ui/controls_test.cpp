// The controls of a live window, reached through control objects bound by id.
#include <gtest/gtest.h>

#include "test_templates.h"
#include "ui/dialog.h"

namespace kanafix::ui {
namespace {

using testing::RecordingDialog;

// Drives the controls of a dialog that has a window but is never shown. The fixture creates a new
// modeless dialog for each test, so positions, items and texts set by one test don't reach the
// next. The tests then work through the dialog's member control objects and read back what the
// window holds. The list view's expectations part at the end, because the platforms keep an item's
// text differently when a column is inserted in front.
class ControlsTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a dialog
    // without a window.
    void SetUp() override { ASSERT_TRUE(dialog.Create(nullptr)); }
    RecordingDialog dialog;
};

TEST_F(ControlsTest, ProgressBarStandsWithinItsRange) {
    EXPECT_EQ(dialog.bar.GetPos(), 0);
    // The cases run in order on one bar. Since -5 follows a position of 100, reading 0 shows that
    // the value was clamped rather than ignored.
    const std::pair<int, int> cases[] = {{40, 40}, {100, 100}, {120, 100}, {-5, 0}, {0, 0}};
    for (const auto& [set, shown] : cases) {
        dialog.bar.SetPos(set);
        EXPECT_EQ(dialog.bar.GetPos(), shown) << set;
    }
}

TEST_F(ControlsTest, SortedListBoxWithoutSelection) {
    // InsertString returns the index where the text ends up. Were -1 simply the end of the list,
    // the second call would return 1.
    EXPECT_EQ(dialog.listBox.InsertString(-1, "b 二"), 0);
    EXPECT_EQ(dialog.listBox.InsertString(-1, "a 一"), 0);  // sorted in front
    EXPECT_EQ(dialog.listBox.GetCount(), 2);
    EXPECT_EQ(dialog.listBox.GetText(0), "a 一");
    EXPECT_EQ(dialog.listBox.GetText(1), "b 二");
    EXPECT_FALSE(dialog.listBox.AllowsSelection());
    EXPECT_EQ(dialog.listBox.GetSelCount(), 0);
}

TEST_F(ControlsTest, ListViewInReportView) {
    ListView& list = dialog.listView;
    // The last argument ties the column to sub-item 1 although it stands at position 0, which
    // matters for the item texts read at the end of the test.
    EXPECT_EQ(list.InsertColumn(0, "フォント名", kLvcfmtLeft, 600, 1), 0);
    EXPECT_EQ(list.GetColumnCount(), 1);
    EXPECT_EQ(list.GetColumnHeading(0), "フォント名");
    EXPECT_EQ(list.GetColumnWidth(0), 600);
    list.SetExtendedStyle(0, kLvsExFullRowSelect);
    EXPECT_EQ(list.GetExtendedStyle(), kLvsExFullRowSelect);

    EXPECT_EQ(list.InsertItem(0, "/a/一.otf"), 0);
    EXPECT_EQ(list.InsertItem(1, "/b/二.otf"), 1);
    EXPECT_EQ(list.InsertItem(99, "/c/三.otf"), 2);  // past the end: appended
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemText(0, 0), "/a/一.otf");
    EXPECT_EQ(list.GetItemText(2, 0), "/c/三.otf");
    // Reading a sub-item that was never filled gives an empty text, not a failure.
    EXPECT_EQ(list.GetItemText(2, 1), "");
    EXPECT_EQ(list.GetSelectedCount(), 0);

    // A column inserted in front moves the headings along.
    EXPECT_EQ(list.InsertColumn(0, "番号", kLvcfmtLeft, 50, 0), 0);
    EXPECT_EQ(list.GetColumnHeading(1), "フォント名");
    EXPECT_EQ(list.GetColumnWidth(1), 600);
#ifdef _WIN32
    // The system's list view keeps an item's text with its sub-item 0.
    EXPECT_EQ(list.GetItemText(1, 0), "/b/二.otf");
#else
    // Here the text moves with its column: stored when the font column was at 0, it is read at 1
    // afterwards.
    EXPECT_EQ(list.GetItemText(1, 1), "/b/二.otf");
#endif
}

TEST_F(ControlsTest, MultiLineEditsWrapUnlessTheyScrollSideways) {
    EXPECT_TRUE(dialog.wrapEdit.WrapsLines());
    EXPECT_FALSE(dialog.scrollEdit.WrapsLines());
    EXPECT_FALSE(dialog.lineEdit.WrapsLines());
    dialog.wrapEdit.SetWindowText("一\r\n二");
    // Wrapping affects the display alone and adds no line breaks to the text read back.
    EXPECT_EQ(dialog.wrapEdit.GetWindowText(), "一\r\n二");  // as set, byte for byte
}

TEST_F(ControlsTest, BindingChecksTheKindOfTheControl) {
    ProgressBar wrongKind;
    EXPECT_FALSE(wrongKind.Attach(dialog.GetDlgItem(testing::kStaticId)));
    EXPECT_FALSE(wrongKind.IsBound());
    Edit noSuchControl;
    // A lookup that finds nothing can be handed straight to Attach, which answers false.
    EXPECT_FALSE(noSuchControl.Attach(dialog.GetDlgItem(4242)));
    EXPECT_EQ(dialog.staticText.GetDlgCtrlID(), testing::kStaticId);
}

}  // namespace
}  // namespace kanafix::ui
