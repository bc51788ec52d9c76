// Fitting a dialog's layout into a work area: unchanged where it fits; the
// lists and text areas give up space, and what lies beyond them moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/fit_layout.h"

namespace kanafix::ui {
namespace {

// A window like the wizard's main window, in pixels: a text at the top,
// a list under it, two buttons below the list.
DialogLayout MainLike() {
    return {{660, 450},
            {{30, 15, 600, 70},     // text
             {32, 105, 620, 285},   // list
             {195, 398, 97, 30},    // button
             {315, 398, 172, 30}}}; // button
}

std::vector<PixelSize> MainLikeMinimums() {
    return {{300, 70}, {310, 142}, {97, 30}, {172, 30}};
}

TEST(FitLayoutTest, AWindowThatFitsKeepsItsDesignedLayout) {
    const DialogLayout designed = MainLike();
    EXPECT_EQ(FitLayout(designed, MainLikeMinimums(), {10, 30}, {1024, 728}, {}), designed);
    EXPECT_EQ(FitLayout(designed, MainLikeMinimums(), {10, 30}, {670, 480}, {}), designed);  // exactly
}

TEST(FitLayoutTest, TooTallTheListGivesUpHeightAndTheButtonsMoveUp) {
    const DialogLayout fitted = FitLayout(MainLike(), MainLikeMinimums(), {10, 30}, {1024, 400}, {});
    EXPECT_EQ(fitted.client, (PixelSize{660, 370}));
    EXPECT_EQ(fitted.controls[0], MainLike().controls[0]);             // above the list: as it was
    EXPECT_EQ(fitted.controls[1], (PixelRect{32, 105, 620, 205}));     // 80 pixels shorter
    EXPECT_EQ(fitted.controls[2], (PixelRect{195, 318, 97, 30}));      // moved up, same size
    EXPECT_EQ(fitted.controls[3], (PixelRect{315, 318, 172, 30}));
}

TEST(FitLayoutTest, TooNarrowTheTextAndListGiveUpWidthTheButtonsStay) {
    const DialogLayout fitted = FitLayout(MainLike(), MainLikeMinimums(), {10, 30}, {600, 768}, {});
    EXPECT_EQ(fitted.client, (PixelSize{590, 450}));
    for (const PixelRect& rect : fitted.controls) {
        EXPECT_LE(rect.Right(), fitted.client.width);
    }
    EXPECT_EQ(fitted.controls[0].width, 530);
    EXPECT_EQ(fitted.controls[1].width, 550);
    EXPECT_EQ(fitted.controls[2], MainLike().controls[2]);
    EXPECT_EQ(fitted.controls[3], MainLike().controls[3]);
}

TEST(FitLayoutTest, NoControlGetsSmallerThanItsMinimumAndFixedOnesNeverShrink) {
    // Far too small: as small as the minimums allow, no smaller.
    const DialogLayout fitted = FitLayout(MainLike(), MainLikeMinimums(), {10, 30}, {200, 200}, {-1, -1});
    EXPECT_EQ(fitted.controls[1].height, 142);
    EXPECT_EQ(fitted.controls[0].width, 300);
    EXPECT_EQ(fitted.client.height, 450 - (285 - 142));
    // The list may still narrow past the text's end (the cut that takes
    // width from the list alone lies right of the text).
    EXPECT_GE(fitted.controls[1].width, 310);
    // Without a control that gives way nothing changes.
    const std::vector<PixelSize> fixed = {{600, 70}, {620, 285}, {97, 30}, {172, 30}};
    EXPECT_EQ(FitLayout(MainLike(), fixed, {10, 30}, {200, 200}, {-1, -1}), MainLike());
}

TEST(FitLayoutTest, FixedControlsAreNeverCutThrough) {
    // A list left, a column of buttons right: taking width may only narrow
    // the list; the buttons move with the right edge.
    const DialogLayout designed{{400, 200}, {{10, 10, 250, 180}, {280, 10, 100, 20}, {280, 40, 100, 20}}};
    const std::vector<PixelSize> minimum{{100, 90}, {100, 20}, {100, 20}};
    const DialogLayout fitted = FitLayout(designed, minimum, {0, 0}, {350, 200}, {});
    EXPECT_EQ(fitted.client.width, 350);
    EXPECT_EQ(fitted.controls[0], (PixelRect{10, 10, 200, 180}));
    EXPECT_EQ(fitted.controls[1], (PixelRect{230, 10, 100, 20}));
    EXPECT_EQ(fitted.controls[2], (PixelRect{230, 40, 100, 20}));
}

TEST(FitLayoutTest, WhenNoControlGivesWayBlankBandsNarrowToWhatIsKept) {
    const std::vector<PixelSize> fixed = {{600, 70}, {620, 285}, {97, 30}, {172, 30}};
    // 30 pixels too tall: the bottom margin gives 17 (22 less 5 kept), the
    // band between the text and the list the other 13.
    const DialogLayout fitted = FitLayout(MainLike(), fixed, {10, 30}, {1024, 450}, {5, 5});
    EXPECT_EQ(fitted.client, (PixelSize{660, 420}));
    EXPECT_EQ(fitted.controls[0], MainLike().controls[0]);
    EXPECT_EQ(fitted.controls[1], (PixelRect{32, 92, 620, 285}));
    EXPECT_EQ(fitted.controls[2], (PixelRect{195, 385, 97, 30}));
    EXPECT_EQ(fitted.controls[3], (PixelRect{315, 385, 172, 30}));
}

TEST(FitLayoutTest, MinimumsFollowTheKindOfEachControl) {
    DialogTemplate dialog;
    dialog.cx = 200;
    dialog.cy = 100;
    dialog.controls = {
        MakeControl(1, ControlKind::DefaultPushButton, "OK", 0, 0, 40, 10),
        MakeControl(2, ControlKind::ListView, "", 0, 0, 100, 80),
        MakeControl(3, ControlKind::Edit, "", 0, 0, 100, 40, control_style::kMultiLine),
        MakeControl(4, ControlKind::Edit, "", 0, 0, 100, 10),
        MakeControl(5, ControlKind::ProgressBar, "", 0, 0, 100, 10),
        MakeControl(kNoControlId, ControlKind::StaticText, "abc\r\nabcdef\nab", 0, 0, 100, 30),
        MakeControl(6, ControlKind::StaticText, "filled later", 0, 0, 100, 30),
    };
    const DialogBaseUnits units{4, 8};  // one pixel per dialog unit
    const DialogLayout designed = DesignedLayout(dialog, units);
    EXPECT_EQ(designed.client, (PixelSize{200, 100}));
    const std::vector<PixelSize> minimum =
        MinimumSizes(dialog, designed, units, [](const std::string& line) { return static_cast<int>(line.size()) * 5; });
    // Lists keep 40 units of height, multi-line fields 20.
    const std::vector<PixelSize> expected{{40, 10}, {50, 40}, {50, 20}, {100, 10}, {50, 10}, {32, 30}, {100, 30}};
    EXPECT_EQ(minimum, expected);
}

}  // namespace
}  // namespace kanafix::ui
