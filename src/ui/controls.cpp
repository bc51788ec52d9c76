/*
 * Forwards the operations of control objects to the backend's windows. Attach asks the virtual
 * Accepts whether a window suits and keeps the pointer only then; later calls go through that one
 * pointer, which the control object does not own and never deletes. Classes that need more than
 * the ControlWindow interface cast the pointer to their own window type on each call. A null
 * pointer fails that cast too, so the unbound case needs no separate test.
 */
#include "ui/controls.h"

namespace kanafix::ui {

int Control::GetDlgCtrlID() const {
    return window_ ? window_->Id() : kNoControlId;
}

void Control::SetWindowText(const std::string& text) {
    if (window_) {
        window_->SetText(text);
    }
}

std::string Control::GetWindowText() const {
    return window_ ? window_->Text() : std::string();
}

void Control::UpdateWindow() {
    if (window_) {
        window_->Repaint();
    }
}

bool Control::IsWindowVisible() const {
    return window_ && window_->IsVisible();
}

bool Control::Attach(ControlWindow* window) {
    // A refused or null window also drops an earlier binding, so a failed rebind never leaves the
    // object talking to its previous control.
    window_ = (window && Accepts(*window)) ? window : nullptr;
    return window_ != nullptr;
}

// The base class takes every kind, since it uses only what ControlWindow itself offers; derived
// classes narrow this.
bool Control::Accepts(ControlWindow&) const {
    return true;
}

// Comparing the kind is enough here, because the class adds no calls beyond those of Control and
// so needs no cast.
bool StaticText::Accepts(ControlWindow& window) const {
    return window.Kind() == ControlKind::StaticText;
}

bool Button::Accepts(ControlWindow& window) const {
    // Both button kinds suit, so a template can change which button is the default without
    // breaking the binding.
    return window.Kind() == ControlKind::PushButton ||
           window.Kind() == ControlKind::DefaultPushButton;
}

// ---- Edit --------------------------------------------------------------------

bool Edit::Accepts(ControlWindow& window) const {
    // Tests the same cast that WrapsLines relies on, so once Attach has succeeded that cast finds
    // the interface.
    return dynamic_cast<EditWindow*>(&window) != nullptr;
}

bool Edit::WrapsLines() const {
    auto* edit = dynamic_cast<EditWindow*>(window());
    return edit && edit->WrapsLines();
}

// ---- ProgressBar -------------------------------------------------------------

bool ProgressBar::Accepts(ControlWindow& window) const {
    return dynamic_cast<ProgressBarWindow*>(&window) != nullptr;
}

void ProgressBar::SetPos(int position) {
    if (auto* bar = dynamic_cast<ProgressBarWindow*>(window())) {
        bar->SetPos(position);
    }
}

int ProgressBar::GetPos() const {
    auto* bar = dynamic_cast<ProgressBarWindow*>(window());
    return bar ? bar->Pos() : 0;
}

// ---- ListBox -----------------------------------------------------------------

bool ListBox::Accepts(ControlWindow& window) const {
    return dynamic_cast<ListBoxWindow*>(&window) != nullptr;
}

int ListBox::InsertString(int index, const std::string& text) {
    auto* list = dynamic_cast<ListBoxWindow*>(window());
    // An unbound list answers -1, as 0 would read as the first row.
    return list ? list->InsertString(index, text) : -1;
}

int ListBox::GetCount() const {
    auto* list = dynamic_cast<ListBoxWindow*>(window());
    // 0 means either an empty list or an unbound object; IsBound tells the two apart.
    return list ? list->Count() : 0;
}

std::string ListBox::GetText(int index) const {
    auto* list = dynamic_cast<ListBoxWindow*>(window());
    return list ? list->ItemText(index) : std::string();
}

bool ListBox::AllowsSelection() const {
    auto* list = dynamic_cast<ListBoxWindow*>(window());
    return list && list->AllowsSelection();
}

int ListBox::GetSelCount() const {
    auto* list = dynamic_cast<ListBoxWindow*>(window());
    return list ? list->SelectedCount() : 0;
}

// ---- ListView ----------------------------------------------------------------

bool ListView::Accepts(ControlWindow& window) const {
    return dynamic_cast<ListViewWindow*>(&window) != nullptr;
}

int ListView::InsertColumn(int column, const std::string& heading, int format, int width,
                           int subItem) {
    auto* list = dynamic_cast<ListViewWindow*>(window());
    return list ? list->InsertColumn(column, heading, format, width, subItem) : -1;
}

int ListView::GetColumnCount() const {
    auto* list = dynamic_cast<ListViewWindow*>(window());
    return list ? list->ColumnCount() : 0;
}

std::string ListView::GetColumnHeading(int column) const {
    auto* list = dynamic_cast<ListViewWindow*>(window());
    return list ? list->ColumnHeading(column) : std::string();
}

int ListView::GetColumnWidth(int column) const {
    auto* list = dynamic_cast<ListViewWindow*>(window());
    return list ? list->ColumnWidth(column) : 0;
}

void ListView::SetExtendedStyle(uint32_t mask, uint32_t style) {
    if (auto* list = dynamic_cast<ListViewWindow*>(window())) {
        list->SetExtendedStyle(mask, style);
    }
}

uint32_t ListView::GetExtendedStyle() const {
    auto* list = dynamic_cast<ListViewWindow*>(window());
    return list ? list->ExtendedStyle() : 0;
}

int ListView::InsertItem(int item, const std::string& text) {
    auto* list = dynamic_cast<ListViewWindow*>(window());
    return list ? list->InsertItem(item, text) : -1;
}

int ListView::GetItemCount() const {
    auto* list = dynamic_cast<ListViewWindow*>(window());
    return list ? list->ItemCount() : 0;
}

std::string ListView::GetItemText(int item, int subItem) const {
    auto* list = dynamic_cast<ListViewWindow*>(window());
    // Neither index is checked here; the window decides what an out-of-range one yields.
    return list ? list->ItemText(item, subItem) : std::string();
}

int ListView::GetSelectedCount() const {
    auto* list = dynamic_cast<ListViewWindow*>(window());
    return list ? list->SelectedCount() : 0;
}

}  // namespace kanafix::ui
