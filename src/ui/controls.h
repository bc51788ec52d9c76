// Control objects of a dialog. A control object is bound to the control of a
// live dialog window by its id (Dialog::DoDataExchange) and forwards to it;
// unbound, or once the window is gone, its operations do nothing and its
// queries answer empty.
#pragma once

#include <cstdint>
#include <string>

#include "ui/backend.h"

namespace kanafix::ui {

class Control {
public:
    Control() = default;
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    bool IsBound() const { return window_ != nullptr; }
    int GetDlgCtrlID() const;
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    // Repaints the control at once.
    void UpdateWindow();
    bool IsWindowVisible() const;

    // Binds to `window`; false (and unbound) when its kind does not suit.
    bool Attach(ControlWindow* window);
    void Detach() { window_ = nullptr; }

protected:
    virtual bool Accepts(ControlWindow& window) const;
    ControlWindow* window() const { return window_; }

private:
    ControlWindow* window_ = nullptr;
};

class StaticText : public Control {
protected:
    bool Accepts(ControlWindow& window) const override;
};

class Button : public Control {
protected:
    bool Accepts(ControlWindow& window) const override;
};

class Edit : public Control {
public:
    bool WrapsLines() const;

protected:
    bool Accepts(ControlWindow& window) const override;
};

class ProgressBar : public Control {
public:
    void SetPos(int position);
    int GetPos() const;

protected:
    bool Accepts(ControlWindow& window) const override;
};

class ListBox : public Control {
public:
    // -1 inserts at the end (a sorted list box sorts the row in).
    int InsertString(int index, const std::string& text);
    int GetCount() const;
    std::string GetText(int index) const;
    bool AllowsSelection() const;
    int GetSelCount() const;

protected:
    bool Accepts(ControlWindow& window) const override;
};

class ListView : public Control {
public:
    int InsertColumn(int column, const std::string& heading, int format, int width, int subItem);
    int GetColumnCount() const;
    std::string GetColumnHeading(int column) const;
    int GetColumnWidth(int column) const;
    void SetExtendedStyle(uint32_t mask, uint32_t style);
    uint32_t GetExtendedStyle() const;
    int InsertItem(int item, const std::string& text);
    int GetItemCount() const;
    std::string GetItemText(int item, int subItem) const;
    int GetSelectedCount() const;

protected:
    bool Accepts(ControlWindow& window) const override;
};

}  // namespace kanafix::ui
