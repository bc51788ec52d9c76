// The interface between the dialog framework and a window-system backend.
// The framework (Dialog and the control classes) speaks only to these
// interfaces; ui/qt implements them with Qt widgets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/dialog_template.h"
#include "ui/fit_layout.h"
#include "ui/resource_module.h"
#include "ui/window_defs.h"

namespace kanafix::ui {

// One control of a dialog window. Owned by its dialog window.
class ControlWindow {
public:
    virtual ~ControlWindow() = default;
    virtual int Id() const = 0;
    virtual ControlKind Kind() const = 0;
    // The text as set, byte for byte (line breaks as given).
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    virtual void Repaint() = 0;
    virtual bool IsVisible() const = 0;
    // Position and size in pixels, in the dialog's client area.
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

class ProgressBarWindow : public ControlWindow {
public:
    // Positions outside the range stand at its nearest end.
    virtual void SetPos(int position) = 0;
    virtual int Pos() const = 0;
    virtual int RangeMin() const = 0;
    virtual int RangeMax() const = 0;
};

class EditWindow : public ControlWindow {
public:
    // True when long lines wrap; false when the field scrolls sideways.
    virtual bool WrapsLines() const = 0;
    virtual bool IsReadOnly() const = 0;
};

class ListBoxWindow : public ControlWindow {
public:
    // Inserts at `index` (-1: at the end; a sorted list box sorts instead).
    // The index of the new row, or -1.
    virtual int InsertString(int index, const std::string& text) = 0;
    virtual int Count() const = 0;
    virtual std::string ItemText(int index) const = 0;
    virtual bool AllowsSelection() const = 0;
    virtual int SelectedCount() const = 0;
};

class ListViewWindow : public ControlWindow {
public:
    virtual int InsertColumn(int index, const std::string& heading, int format, int width,
                             int subItem) = 0;
    virtual int ColumnCount() const = 0;
    virtual std::string ColumnHeading(int index) const = 0;
    virtual int ColumnWidth(int index) const = 0;
    // Sets the bits of `style` selected by `mask`; a mask of 0 selects all.
    virtual void SetExtendedStyle(uint32_t mask, uint32_t style) = 0;
    virtual uint32_t ExtendedStyle() const = 0;
    virtual int InsertItem(int index, const std::string& text) = 0;
    virtual int ItemCount() const = 0;
    virtual std::string ItemText(int item, int subItem) const = 0;
    virtual int SelectedCount() const = 0;
    // The tip shown over the row `item` (empty when the list shows none).
    virtual std::string ItemTip(int item) const = 0;
};

// What a dialog window reports to the dialog that owns it.
class WindowEvents {
public:
    // A command: a button was pressed, or Esc / the close box asked to cancel
    // (kIdCancel), or Enter pressed the default button.
    virtual void OnWindowCommand(int id) = 0;
    // A message before its window sees it; true consumes it.
    virtual bool OnWindowPreTranslate(const Message& message) = 0;
    // An item of the window menu was chosen.
    virtual void OnWindowSysCommand(int id) = 0;
    // The window is going away (destroyed by its dialog or with its parent).
    virtual void OnWindowDestroyed() = 0;

protected:
    ~WindowEvents() = default;
};

struct MenuItem {
    int id = 0;          // 0 for a separator
    std::string text;    // empty for a separator
    bool separator = false;
};

// A dialog window built from a template.
class DialogWindow {
public:
    virtual ~DialogWindow() = default;

    virtual const DialogTemplate& Template() const = 0;
    virtual std::string Caption() const = 0;
    virtual DialogBaseUnits BaseUnits() const = 0;
    virtual ControlWindow* FindControl(int id) = 0;
    virtual std::vector<ControlWindow*> Controls() = 0;  // template order

    virtual void Show(bool show) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Repaint() = 0;
    virtual void SetIcon(const IconImage& icon, bool big) = 0;
    // Places the window where it first appears.
    virtual void PlaceInitially() = 0;
    // Gives the focus to the first control with a tab stop.
    virtual void FocusFirstTabStop() = 0;
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // The window with its frame, and the work area of the screen it is on,
    // in screen pixels.
    virtual PixelRect FrameRect() const = 0;
    virtual PixelRect WorkArea() const = 0;

    // The window menu; HasSystemMenu is false when the template has none.
    virtual bool HasSystemMenu() const = 0;
    virtual void AppendMenuSeparator() = 0;
    virtual void AppendMenuItem(int id, const std::string& text) = 0;
    virtual std::vector<MenuItem> MenuItems() const = 0;

    // Runs the window's modal loop until ExitModalLoop.
    virtual void RunModalLoop() = 0;
    virtual void ExitModalLoop() = 0;

    // Destroys the window and its controls (reports OnWindowDestroyed).
    virtual void Destroy() = 0;

    // Runs `task` the next time messages are processed, unless the window
    // has gone by then.
    virtual void Post(std::function<void()> task) = 0;

    // ---- Automation (tests, screenshots): real input to the window ----------
    // Presses the push button `id` with the mouse. `posted`: the press waits in
    // the queue for the next message pump; otherwise it is handled now.
    virtual bool ClickButton(int id, bool posted) = 0;
    // A key-down and key-up of `virtualKey` to the window's focused control.
    virtual void PressKey(int virtualKey, bool posted) = 0;
    // The close box.
    virtual void CloseBox() = 0;
    // Chooses a window menu item as the user would.
    virtual bool ChooseMenuItem(int id) = 0;
    // The id of the control that has the focus (kNoControlId when none).
    virtual int FocusedControlId() const = 0;
    // Renders the window, with a drawn caption bar, to a PNG file.
    virtual bool SaveImage(const std::string& path) = 0;
};

// Builds the window of `dialogTemplate`, hidden, owned by `parent` (may be
// null). The window lives until Destroy or until its parent is destroyed.
DialogWindow* CreateDialogWindow(const DialogTemplate& dialogTemplate,
                                 const ResourceModule& resources, DialogWindow* parent,
                                 bool modal, WindowEvents& events);

}  // namespace kanafix::ui
