// The controls of a Win32 dialog window: each control object wraps the child
// window the dialog manager made from the template item of the same id.
// Texts are kept as they were set (UTF-8, line breaks as given) and shown
// converted.
#pragma once

#include <memory>
#include <string>

#include "ui/backend.h"
#include "ui/win32/win32_windows.h"

namespace kanafix::ui::win32 {

// Shared state of every control: its template entry and its window.
template <typename Interface>
class Win32Control : public Interface {
public:
    Win32Control(const ControlTemplate& control, HWND window)
        : id_(control.id), kind_(control.kind), styles_(control.styles), window_(window),
          text_(control.text) {}

    int Id() const override { return id_; }
    ControlKind Kind() const override { return kind_; }
    void SetText(const std::string& text) override;
    std::string Text() const override { return text_; }
    void Repaint() override { ::UpdateWindow(window_); }
    bool IsVisible() const override { return ::IsWindowVisible(window_) != FALSE; }
    int Left() const override { return Bounds().left; }
    int Top() const override { return Bounds().top; }
    int Width() const override { return Bounds().right - Bounds().left; }
    int Height() const override { return Bounds().bottom - Bounds().top; }

    HWND Handle() const { return window_; }
    bool HasStyle(uint32_t style) const { return (styles_ & style) == style; }

protected:
    // The window's rectangle in its dialog's client coordinates.
    RECT Bounds() const;

    int id_;
    ControlKind kind_;
    uint32_t styles_;
    HWND window_;
    std::string text_;
};

using Win32PlainControl = Win32Control<ControlWindow>;

class Win32Edit : public Win32Control<EditWindow> {
public:
    using Win32Control::Win32Control;
    bool WrapsLines() const override;
    bool IsReadOnly() const override;
};

class Win32ProgressBar : public Win32Control<ProgressBarWindow> {
public:
    using Win32Control::Win32Control;
    void SetPos(int position) override;
    int Pos() const override;
    int RangeMin() const override;
    int RangeMax() const override;
};

class Win32ListBox : public Win32Control<ListBoxWindow> {
public:
    using Win32Control::Win32Control;
    int InsertString(int index, const std::string& text) override;
    int Count() const override;
    std::string ItemText(int index) const override;
    bool AllowsSelection() const override;
    int SelectedCount() const override;
};

class Win32ListView : public Win32Control<ListViewWindow> {
public:
    Win32ListView(const ControlTemplate& control, HWND window);
    int InsertColumn(int index, const std::string& heading, int format, int width,
                     int subItem) override;
    int ColumnCount() const override;
    std::string ColumnHeading(int index) const override;
    int ColumnWidth(int index) const override;
    void SetExtendedStyle(uint32_t mask, uint32_t style) override;
    uint32_t ExtendedStyle() const override;
    int InsertItem(int index, const std::string& text) override;
    int ItemCount() const override;
    std::string ItemText(int item, int subItem) const override;
    int SelectedCount() const override;
    std::string ItemTip(int item) const override;

private:
    uint32_t OwnStyles() const;
};

// The whole text of a list view's cell.
std::wstring ListItemText(HWND list, int item, int subItem);

// The control object for the child window `window` made from `control`.
std::unique_ptr<ControlWindow> MakeControlWindow(const ControlTemplate& control, HWND window);

}  // namespace kanafix::ui::win32
