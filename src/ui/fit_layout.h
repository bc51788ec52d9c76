// Fitting a dialog into a screen's work area. A dialog's designed layout
// (its template in pixels) stays as it is wherever the window fits; a window
// larger than the work area is laid out smaller: the lists and text areas
// give up space, down to a minimum each, and the controls beyond them move
// up or left, so nothing is cut off and buttons keep their sizes. Pure
// arithmetic, shared by the backends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/dialog_template.h"

namespace kanafix::ui {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// A control's place in its dialog's client area, in pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool operator==(const PixelRect&) const = default;
};

struct DialogLayout {
    PixelSize client;
    std::vector<PixelRect> controls;  // in template order
    bool operator==(const DialogLayout&) const = default;
};

// The width in pixels of one line of text in the dialog's font.
using LineWidth = std::function<int(const std::string& line)>;

// The template at its designed size, converted with the dialog font's base
// units.
DialogLayout DesignedLayout(const DialogTemplate& dialogTemplate, const DialogBaseUnits& units);

// Least sizes in dialog units: a list keeps a few rows, a multi-line field
// two lines; a blank band across the window keeps a margin.
inline constexpr int kListMinimumHeight = 40;
inline constexpr int kTextAreaMinimumHeight = 20;
inline constexpr int kBlankKept = 4;

// How small each control of `designed` may become. Lists and list boxes
// keep half their width and kListMinimumHeight, multi-line fields half their
// width and kTextAreaMinimumHeight; a progress bar half its width; a static
// text that the template fills (one the dialog never addresses) the width of
// its longest line; every other control (buttons, icons, single-line fields,
// texts filled at run time) keeps its size.
std::vector<PixelSize> MinimumSizes(const DialogTemplate& dialogTemplate, const DialogLayout& designed,
                                    const DialogBaseUnits& units, const LineWidth& lineWidth);

// kBlankKept in pixels.
PixelSize BlankKept(const DialogBaseUnits& units);

// The layout of a window whose frame adds `frame` to its client area, made to
// fit `workArea`. Unchanged when it fits. Otherwise strips across the window
// are taken out where every control a strip touches contains it whole and
// can give up that much (never through a fixed control): those controls get
// smaller, the ones after the strip move back, none overlaps another. Only
// when the controls can give no more, blank bands across the whole window
// narrow, each down to `blankKept`. When that does not make the window
// fit, the result is as small as it allows.
DialogLayout FitLayout(const DialogLayout& designed, const std::vector<PixelSize>& minimum, PixelSize frame,
                       PixelSize workArea, PixelSize blankKept);

}  // namespace kanafix::ui
