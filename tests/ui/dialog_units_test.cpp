// Dialog units and the layout of a window built from a template.
#include <gtest/gtest.h>

#include "test_templates.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"

namespace kanafix::ui {
namespace {

using testing::RecordingDialog;

TEST(DialogUnitsTest, ConvertLikeTheDialogManager) {
    // Average width: half the width of 26 letters, rounded.
    EXPECT_EQ(AverageCharWidth(312), 6);   // 12.0 per 26 -> 6
    EXPECT_EQ(AverageCharWidth(338), 7);   // 13 -> 6.5 -> 7
    EXPECT_EQ(AverageCharWidth(337), 6);   // 12.96 truncated to 12 -> 6
    const DialogBaseUnits base{7, 12};
    struct Case {
        int units, x, y;
    } const cases[] = {{0, 0, 0}, {4, 7, 6}, {10, 18, 15}, {443, 775, 665}, {300, 525, 450}};
    for (const Case& c : cases) {
        EXPECT_EQ(DialogUnitsToPixelsX(c.units, base), c.x) << c.units;
        EXPECT_EQ(DialogUnitsToPixelsY(c.units, base), c.y) << c.units;
    }
    EXPECT_EQ(PointsToPixels(9, 96), 12);
    EXPECT_EQ(PointsToPixels(8, 96), 11);  // 10.67 rounds up
}

TEST(DialogLayoutTest, WindowAndControlsStandWhereTheTemplatePutsThem) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    DialogWindow& window = *dialog.Window();
    const DialogBaseUnits base = window.BaseUnits();
    // The measured font of "MS Shell Dlg" 8 point: a few pixels per character.
    EXPECT_GE(base.cx, 4);
    EXPECT_LE(base.cx, 9);
    EXPECT_GE(base.cy, 10);
    EXPECT_LE(base.cy, 16);

    const DialogTemplate& dialogTemplate = window.Template();
    EXPECT_EQ(window.ClientWidth(), DialogUnitsToPixelsX(dialogTemplate.cx, base));
    EXPECT_EQ(window.ClientHeight(), DialogUnitsToPixelsY(dialogTemplate.cy, base));
    const std::vector<ControlWindow*> controls = window.Controls();
    ASSERT_EQ(controls.size(), dialogTemplate.controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
        const ControlTemplate& control = dialogTemplate.controls[i];
        SCOPED_TRACE(control.id);
        EXPECT_EQ(controls[i]->Id(), control.id);
        EXPECT_EQ(controls[i]->Left(), DialogUnitsToPixelsX(control.x, base));
        EXPECT_EQ(controls[i]->Top(), DialogUnitsToPixelsY(control.y, base));
        if (control.kind == ControlKind::Icon) {
            // An icon control takes its icon's size.
            EXPECT_EQ(controls[i]->Width(), 32);
            EXPECT_EQ(controls[i]->Height(), 32);
        } else {
            EXPECT_EQ(controls[i]->Width(), DialogUnitsToPixelsX(control.cx, base));
            EXPECT_EQ(controls[i]->Height(), DialogUnitsToPixelsY(control.cy, base));
        }
    }
}

}  // namespace
}  // namespace kanafix::ui
