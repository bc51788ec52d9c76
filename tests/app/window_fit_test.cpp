// Every window of the wizard on small screens at every usual scale: the
// window fits the work area, nothing is cut off or overlaps, buttons keep
// their sizes, and a window that fits keeps its template's layout. The
// dialog font's base units and the frame follow the scale as the dialog
// manager's do (measured at 96 dots per inch, scaled).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/res/resources.h"
#include "ui/fit_layout.h"

namespace kanafix::app {
namespace {

struct Screen {
    int width;
    int height;
};

struct Scale {
    int percent;
    double factor() const { return percent / 100.0; }
    int Of(double pixels) const { return static_cast<int>(std::lround(pixels * factor())); }
};

// Base units of the templates' fonts at 100 %: the 9-point gothic and the
// 8-point shell font (what the dialog manager under wine measures, rounded
// up).
ui::DialogBaseUnits BaseUnitsAt(const ui::DialogTemplate& dialog, Scale scale) {
    return dialog.pointSize >= 9 ? ui::DialogBaseUnits{scale.Of(7), scale.Of(15)}
                                 : ui::DialogBaseUnits{scale.Of(6), scale.Of(13)};
}

// A line's width: wide characters as wide as the font is high, the others
// the average width.
int LineWidthAt(const std::string& line, const ui::DialogBaseUnits& units) {
    int width = 0;
    for (size_t i = 0; i < line.size();) {
        const unsigned char lead = static_cast<unsigned char>(line[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        width += length >= 3 ? units.cy * 4 / 5 : units.cx;
        i += length;
    }
    return width;
}

bool Overlap(const ui::PixelRect& a, const ui::PixelRect& b) {
    return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

TEST(WindowFitTest, EveryWindowFitsSmallScreensAtEveryScaleWithNothingCutOff) {
    const Screen screens[] = {{1024, 768}, {1280, 800}, {1366, 768}, {1280, 1024}, {800, 600}};
    const Scale scales[] = {{100}, {125}, {150}, {175}, {200}};
    int shrunk = 0;
    for (const auto& [id, dialog] : Resources().Templates()) {
        for (const Screen screen : screens) {
            for (const Scale scale : scales) {
                if (screen.width == 800 && scale.percent > 100) {
                    continue;  // not a setting such a screen offers
                }
                SCOPED_TRACE(std::to_string(id) + " at " + std::to_string(scale.percent) + " % on " +
                             std::to_string(screen.width) + "x" + std::to_string(screen.height));
                const ui::DialogBaseUnits units = BaseUnitsAt(dialog, scale);
                const ui::DialogLayout designed = ui::DesignedLayout(dialog, units);
                const std::vector<ui::PixelSize> minimum = ui::MinimumSizes(
                    dialog, designed, units, [&](const std::string& line) { return LineWidthAt(line, units); });
                const ui::PixelSize frame{scale.Of(6), scale.Of(29)};          // borders; caption and borders
                const ui::PixelSize area{screen.width, screen.height - scale.Of(40)};  // above the taskbar
                const ui::DialogLayout fitted = ui::FitLayout(designed, minimum, frame, area, ui::BlankKept(units));

                EXPECT_LE(fitted.client.width + frame.width, area.width);
                EXPECT_LE(fitted.client.height + frame.height, area.height);
                const bool fits = designed.client.width + frame.width <= area.width &&
                                  designed.client.height + frame.height <= area.height;
                if (fits) {
                    EXPECT_EQ(fitted, designed);
                    continue;
                }
                ++shrunk;
                ASSERT_EQ(fitted.controls.size(), designed.controls.size());
                for (size_t i = 0; i < fitted.controls.size(); ++i) {
                    const ui::PixelRect& rect = fitted.controls[i];
                    const ui::ControlKind kind = dialog.controls[i].kind;
                    SCOPED_TRACE(i);
                    EXPECT_GE(rect.x, 0);
                    EXPECT_GE(rect.y, 0);
                    EXPECT_LE(rect.Right(), fitted.client.width);
                    EXPECT_LE(rect.Bottom(), fitted.client.height);
                    EXPECT_GE(rect.width, minimum[i].width);
                    EXPECT_GE(rect.height, minimum[i].height);
                    if (kind == ui::ControlKind::PushButton || kind == ui::ControlKind::DefaultPushButton) {
                        EXPECT_EQ(rect.width, designed.controls[i].width);
                        EXPECT_EQ(rect.height, designed.controls[i].height);
                    }
                    for (size_t j = i + 1; j < fitted.controls.size(); ++j) {
                        if (!Overlap(designed.controls[i], designed.controls[j])) {
                            EXPECT_FALSE(Overlap(rect, fitted.controls[j])) << "with " << j;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(shrunk, 0);  // the table holds screens the main window does not fit as designed
}

}  // namespace
}  // namespace kanafix::app
