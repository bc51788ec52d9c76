/*
 * Converts dialog units and point sizes to pixels through one shared rounding helper, and looks up
 * and fills in the control entries of a template.
 */
#include "ui/dialog_template.h"

#include <cstdint>

namespace kanafix::ui {

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int MultiplyDivide(int a, int b, int c) {
    if (c == 0) {
        return 0;
    }
    // The 64-bit product cannot overflow. Half the divisor is added to the magnitude and the sign
    // put back last, so 7 * 6 / 4 gives (42 + 2) / 4 = 11, and -7 gives -11.
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t half = (c > 0 ? c : -c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = ((product < 0 ? -product : product) + half) / (c > 0 ? c : -c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace

const ControlTemplate* DialogTemplate::FindControl(int controlId) const {
    // Several controls may share kNoControlId, so a search for it would just return the first of
    // them.
    if (controlId == kNoControlId) {
        return nullptr;
    }
    for (const ControlTemplate& control : controls) {
        if (control.id == controlId) {
            return &control;
        }
    }
    return nullptr;
}

// A sample 390 pixels wide gives 390 / 26 = 15, then 16 / 2 = 8, the average of 7.5 rounded up.
int AverageCharWidth(int sampleWidth) {
    // Half of the width of 26 letters, rounded: the width of 52 letters / 52.
    return (sampleWidth / 26 + 1) / 2;
}

int DialogUnitsToPixelsX(int units, const DialogBaseUnits& base) {
    return MultiplyDivide(units, base.cx, 4);
}

int DialogUnitsToPixelsY(int units, const DialogBaseUnits& base) {
    return MultiplyDivide(units, base.cy, 8);
}

int PointsToPixels(int points, int dotsPerInch) {
    return MultiplyDivide(points, dotsPerInch, 72);
}

ControlTemplate MakeControl(int id, ControlKind kind, const char* text, int x, int y, int cx, int cy,
                            uint32_t styles) {
    ControlTemplate control;
    control.id = id;
    control.kind = kind;
    control.text = text;
    control.x = x;
    control.y = y;
    control.cx = cx;
    control.cy = cy;
    control.styles = styles;
    return control;
}

}  // namespace kanafix::ui
