#include "ui/fit_layout.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace kanafix::ui {

namespace {

// One axis of a layout: each control's start and size, and its minimum.
struct Span {
    int start = 0;
    int size = 0;
    int minimum = 0;
    int End() const { return start + size; }
};

// A strip of the axis that can be taken out: from `at`, `length` pixels.
struct Strip {
    int at = 0;
    int length = 0;
};

// The longest strip that every control it touches contains whole and can
// give up (at most `need`); later strips are preferred among equals, so the
// top and left of a window stay where they were designed. A strip through a
// fixed control is never taken; one through blank space only is taken when
// `blankKept` is not negative, leaving that much of the blank band.
Strip LongestStrip(const std::vector<Span>& spans, int extent, int need, int blankKept) {
    std::vector<int> edges{0, extent};
    for (const Span& span : spans) {
        edges.push_back(span.start);
        edges.push_back(span.End());
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    Strip best;
    for (size_t i = 0; i < edges.size(); ++i) {
        for (size_t j = i + 1; j < edges.size(); ++j) {
            const int from = edges[i];
            const int to = edges[j];
            if (from < 0 || to > extent) {
                break;
            }
            bool valid = true;
            bool touchesAny = false;
            int length = std::min(need, to - from);
            for (const Span& span : spans) {
                if (span.start >= to || span.End() <= from) {
                    continue;
                }
                touchesAny = true;
                if (span.start > from || span.End() < to) {
                    valid = false;
                    break;
                }
                length = std::min(length, span.size - span.minimum);
            }
            if (!valid) {
                break;  // a longer strip from here touches the same control
            }
            if (!touchesAny) {
                // Blank space across the whole window, when it may go.
                length = blankKept < 0 ? 0 : std::min(need, to - from - blankKept);
            }
            if (length > 0 && length >= best.length) {
                best = {from, length};
            }
        }
    }
    return best;
}

// Takes up to `need` pixels out of an axis whose extent is `extent`, a strip
// at a time: the controls that contain a strip get smaller, those after it
// move back. Only when the controls can give up no more, blank bands across
// the window narrow, down to `blankKept` pixels each.
void Shrink(std::vector<Span>& spans, int& extent, int need, int blankKept) {
    while (need > 0) {
        Strip strip = LongestStrip(spans, extent, need, -1);
        if (strip.length <= 0) {
            strip = LongestStrip(spans, extent, need, blankKept);
        }
        if (strip.length <= 0) {
            return;  // nothing more can give up space
        }
        for (Span& span : spans) {
            if (span.start >= strip.at + strip.length) {
                span.start -= strip.length;
            } else if (span.End() > strip.at) {
                span.size -= strip.length;
            }
        }
        extent -= strip.length;
        need -= strip.length;
    }
}

// The widest line of `text` ("\r\n" and "\n" break lines).
int WidestLine(std::string_view text, const LineWidth& lineWidth) {
    int widest = 0;
    while (true) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        widest = std::max(widest, lineWidth(std::string(line)));
        if (end == std::string_view::npos) {
            return widest;
        }
        text.remove_prefix(end + 1);
    }
}

}  // namespace

PixelSize BlankKept(const DialogBaseUnits& units) {
    return {DialogUnitsToPixelsX(kBlankKept, units), DialogUnitsToPixelsY(kBlankKept, units)};
}

DialogLayout DesignedLayout(const DialogTemplate& dialogTemplate, const DialogBaseUnits& units) {
    DialogLayout layout;
    layout.client = {DialogUnitsToPixelsX(dialogTemplate.cx, units), DialogUnitsToPixelsY(dialogTemplate.cy, units)};
    for (const ControlTemplate& control : dialogTemplate.controls) {
        layout.controls.push_back({DialogUnitsToPixelsX(control.x, units), DialogUnitsToPixelsY(control.y, units),
                                   DialogUnitsToPixelsX(control.cx, units), DialogUnitsToPixelsY(control.cy, units)});
    }
    return layout;
}

std::vector<PixelSize> MinimumSizes(const DialogTemplate& dialogTemplate, const DialogLayout& designed,
                                    const DialogBaseUnits& units, const LineWidth& lineWidth) {
    const int listHeight = DialogUnitsToPixelsY(kListMinimumHeight, units);
    const int textHeight = DialogUnitsToPixelsY(kTextAreaMinimumHeight, units);
    std::vector<PixelSize> minimum;
    for (size_t i = 0; i < designed.controls.size() && i < dialogTemplate.controls.size(); ++i) {
        const ControlTemplate& control = dialogTemplate.controls[i];
        const PixelRect& rect = designed.controls[i];
        PixelSize least{rect.width, rect.height};
        switch (control.kind) {
        case ControlKind::ListView:
        case ControlKind::ListBox:
            least = {rect.width / 2, std::min(rect.height, listHeight)};
            break;
        case ControlKind::Edit:
            if (control.styles & control_style::kMultiLine) {
                least = {rect.width / 2, std::min(rect.height, textHeight)};
            }
            break;
        case ControlKind::ProgressBar:
            least.width = rect.width / 2;
            break;
        case ControlKind::StaticText:
            if (control.id == kNoControlId) {
                // A pixel either side for the text's own margin.
                least.width = std::min(rect.width, WidestLine(control.text, lineWidth) + 2);
            }
            break;
        case ControlKind::DefaultPushButton:
        case ControlKind::PushButton:
        case ControlKind::Icon:
            break;
        }
        minimum.push_back(least);
    }
    return minimum;
}

DialogLayout FitLayout(const DialogLayout& designed, const std::vector<PixelSize>& minimum, PixelSize frame,
                       PixelSize workArea, PixelSize blankKept) {
    DialogLayout fitted = designed;
    const int needX = designed.client.width + frame.width - workArea.width;
    const int needY = designed.client.height + frame.height - workArea.height;
    if (needX <= 0 && needY <= 0) {
        return fitted;
    }
    std::vector<Span> across;
    std::vector<Span> down;
    for (size_t i = 0; i < designed.controls.size(); ++i) {
        const PixelRect& rect = designed.controls[i];
        const PixelSize least = i < minimum.size() ? minimum[i] : PixelSize{rect.width, rect.height};
        across.push_back({rect.x, rect.width, std::min(least.width, rect.width)});
        down.push_back({rect.y, rect.height, std::min(least.height, rect.height)});
    }
    Shrink(across, fitted.client.width, needX, blankKept.width);
    Shrink(down, fitted.client.height, needY, blankKept.height);
    for (size_t i = 0; i < fitted.controls.size(); ++i) {
        fitted.controls[i] = {across[i].start, down[i].start, across[i].size, down[i].size};
    }
    return fitted;
}

}  // namespace kanafix::ui
