// Dialog templates as data: a dialog's caption, font, size and styles in
// dialog units, and each control's id, kind, text, position, size and styles.
// A backend builds a window from a template; the wizard keeps its templates
// in its resources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kanafix::ui {

// Id of a control that the dialog never addresses (static texts, icons).
inline constexpr int kNoControlId = -1;

enum class ControlKind {
    DefaultPushButton,
    PushButton,
    StaticText,
    Edit,
    ListView,   // always in report view
    ListBox,
    ProgressBar,
    Icon,       // `iconId` names the icon resource; sized to the icon
};

// Control styles (bit flags).
namespace control_style {
inline constexpr uint32_t kTabStop = 1u << 0;
inline constexpr uint32_t kBorder = 1u << 1;
inline constexpr uint32_t kReadOnly = 1u << 2;        // edit
inline constexpr uint32_t kMultiLine = 1u << 3;       // edit
inline constexpr uint32_t kAutoHScroll = 1u << 4;     // edit: scroll sideways instead of wrapping
inline constexpr uint32_t kAutoVScroll = 1u << 5;     // edit
inline constexpr uint32_t kNoPrefix = 1u << 6;        // static: '&' is shown as it is
inline constexpr uint32_t kSorted = 1u << 7;          // list box
inline constexpr uint32_t kNoSelection = 1u << 8;     // list box
inline constexpr uint32_t kNoIntegralHeight = 1u << 9; // list box
inline constexpr uint32_t kNotify = 1u << 10;         // list box
inline constexpr uint32_t kVScroll = 1u << 11;        // a vertical scroll bar
inline constexpr uint32_t kSmooth = 1u << 12;         // progress bar
// List view: texts too long for their column are shortened in the middle
// (the start of a path and its file name stay), the whole text as the row's tip.
inline constexpr uint32_t kPathEllipsis = 1u << 13;
}  // namespace control_style

// Dialog styles (bit flags).
namespace dialog_style {
inline constexpr uint32_t kCaption = 1u << 0;
inline constexpr uint32_t kSystemMenu = 1u << 1;  // system menu and close box
inline constexpr uint32_t kModalFrame = 1u << 2;  // fixed size
inline constexpr uint32_t kCentered = 1u << 3;    // centred on the screen's work area
inline constexpr uint32_t kVisible = 1u << 4;     // shown as soon as it is created
inline constexpr uint32_t kAppWindow = 1u << 5;   // a taskbar button of its own
inline constexpr uint32_t k3DLook = 1u << 6;
}  // namespace dialog_style

struct ControlTemplate {
    int id = kNoControlId;
    ControlKind kind = ControlKind::StaticText;
    std::string text;  // UTF-8; "\r\n" and "\n" break lines
    int x = 0;         // position and size in dialog units
    int y = 0;
    int cx = 0;
    int cy = 0;
    uint32_t styles = 0;
    int iconId = 0;    // ControlKind::Icon only
};

// A control with its id, kind, text, position and size in dialog units and
// styles, as a template lists it.
ControlTemplate MakeControl(int id, ControlKind kind, const char* text, int x, int y, int cx, int cy,
                            uint32_t styles = 0);

struct DialogTemplate {
    int id = 0;
    std::string caption;
    std::string fontFace;
    int pointSize = 8;
    int cx = 0;        // client size in dialog units
    int cy = 0;
    uint32_t styles = 0;
    std::vector<ControlTemplate> controls;  // in tab and creation order

    bool HasStyle(uint32_t style) const { return (styles & style) == style; }
    const ControlTemplate* FindControl(int controlId) const;
};

// An icon as 32-bit ARGB pixels, row by row from the top.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

// Average character width and height of a dialog font, in pixels, as the
// dialog manager measures them; dialog units convert through them.
struct DialogBaseUnits {
    int cx = 0;  // one horizontal dialog unit is cx / 4 pixels
    int cy = 0;  // one vertical dialog unit is cy / 8 pixels
};

// The 52 letters whose average width is a dialog font's character width.
inline constexpr char kBaseUnitSample[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The average character width from the width in pixels of kBaseUnitSample,
// rounded to the nearest pixel.
int AverageCharWidth(int sampleWidth);

// Dialog units to pixels (rounded to the nearest pixel).
int DialogUnitsToPixelsX(int units, const DialogBaseUnits& base);
int DialogUnitsToPixelsY(int units, const DialogBaseUnits& base);

// Point size to the font's pixel height at `dotsPerInch`, rounded.
int PointsToPixels(int points, int dotsPerInch);

}  // namespace kanafix::ui
