/*
 * Runs a dialog's life from window creation to result. DoModal and Create share BuildWindow and
 * then call OnInitDialog, whose UpdateData(false) leads through DoDataExchange to BindControl, so
 * control objects are usable only after that step. The window reports back through the OnWindow
 * functions, which pass events to the overridable handlers; by default OK and Cancel end in
 * EndDialog, which records the result. bound_ lists the attached controls so that
 * OnWindowDestroyed can detach them and none keeps a pointer to a vanished window.
 */
#include "ui/dialog.h"

#include <algorithm>

#include "ui/modal_script.h"

namespace kanafix::ui {

// ---- DataExchange ------------------------------------------------------------

void DataExchange::BindControl(int id, Control& control) {
    // An absent id gives null, which Attach refuses just like a wrong kind; the pass goes on with
    // the remaining controls, and only Succeeded reports the failure.
    if (!control.Attach(dialog_.GetDlgItem(id))) {
        succeeded_ = false;
        return;
    }
    auto& bound = dialog_.bound_;
    // Each UpdateData call can come through here again, so a control is listed once however often
    // it is bound.
    if (std::find(bound.begin(), bound.end(), &control) == bound.end()) {
        bound.push_back(&control);
    }
}

void DataExchange::Text(int id, std::string& value) {
    ControlWindow* control = dialog_.GetDlgItem(id);
    if (!control) {
        succeeded_ = false;
        return;
    }
    if (saveAndValidate_) {
        value = control->Text();
    } else {
        control->SetText(value);
    }
}

// ---- SystemMenu ----------------------------------------------------------------

void SystemMenu::AppendSeparator() {
    if (window_) {
        window_->AppendMenuSeparator();
    }
}

void SystemMenu::AppendItem(int id, const std::string& text) {
    if (window_) {
        window_->AppendMenuItem(id, text);
    }
}

// ---- Dialog --------------------------------------------------------------------

Dialog::Dialog(const ResourceModule& resources, int templateId)
    : resources_(resources), templateId_(templateId) {}

// bound_ is emptied before Destroy, because OnWindowDestroyed would otherwise call Detach on
// control objects that no longer exist.
Dialog::~Dialog() {
    // The derived parts (and the control objects they hold) are gone already.
    bound_.clear();
    if (window_) {
        DialogWindow* window = window_;
        window_ = nullptr;
        window->Destroy();
    }
}

bool Dialog::BuildWindow(Dialog* parent, bool modal) {
    const DialogTemplate* dialogTemplate = resources_.FindTemplate(templateId_);
    // One window at a time: a second start fails here, before the flags below are reset, so a
    // running dialog keeps its state.
    if (!dialogTemplate || window_) {
        return false;
    }
    parent_ = parent;
    modal_ = modal;
    ended_ = false;
    result_ = 0;
    window_ = CreateDialogWindow(*dialogTemplate, resources_, parent ? parent->window_ : nullptr,
                                 modal, *this);
    return window_ != nullptr;
}

int Dialog::DoModal(Dialog* owner) {
    if (!BuildWindow(owner && owner->window_ ? owner : nullptr, true)) {
        return -1;
    }
    const bool focusFirst = OnInitDialog();
    // OnInitDialog may already have called EndDialog or lost the window; then nothing is shown and
    // the loop is skipped.
    if (!ended_ && window_) {
        window_->PlaceInitially();
        window_->Show(true);
        if (focusFirst) {
            window_->FocusFirstTabStop();
        }
        detail::NotifyModalShown(*this);
        if (!ended_ && window_) {
            inModalLoop_ = true;
            window_->RunModalLoop();
            inModalLoop_ = false;
        }
    }
    DestroyWindow();
    // ended_ and result_ outlive the window; a window destroyed without EndDialog gives -1 rather
    // than the initial 0.
    return ended_ ? result_ : -1;
}

bool Dialog::Create(Dialog* parent) {
    if (!BuildWindow(parent, false)) {
        return false;
    }
    const bool focusFirst = OnInitDialog();
    if (!window_) {
        return false;
    }
    window_->PlaceInitially();
    if (window_->Template().HasStyle(dialog_style::kVisible) && !ended_) {
        window_->Show(true);
    }
    if (focusFirst) {
        window_->FocusFirstTabStop();
    }
    return true;
}

void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (!window_) {
        return;
    }
    // A modal window stays until DoModal destroys it after the loop; a modeless one is only hidden
    // and keeps its controls bound.
    if (modal_) {
        window_->ExitModalLoop();
    } else {
        window_->Show(false);
    }
}

bool Dialog::ShowWindow(int command) {
    if (!window_) {
        return false;
    }
    const bool wasVisible = window_->IsVisible();
    window_->Show(command != kSwHide);
    return wasVisible;
}

void Dialog::UpdateWindow() {
    if (window_) {
        window_->Repaint();
    }
}

bool Dialog::DestroyWindow() {
    if (!window_) {
        return false;
    }
    DialogWindow* window = window_;
    window->Destroy();  // reports OnWindowDestroyed, which detaches everything
    window_ = nullptr;
    return true;
}

bool Dialog::IsWindowVisible() const {
    return window_ && window_->IsVisible();
}

bool Dialog::UpdateData(bool saveAndValidate) {
    if (!window_) {
        return false;
    }
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return dx.Succeeded();
}

SystemMenu Dialog::GetSystemMenu() {
    return SystemMenu(window_ && window_->HasSystemMenu() ? window_ : nullptr);
}

void Dialog::SetIcon(const IconImage* icon, bool big) {
    if (window_ && icon) {
        window_->SetIcon(*icon, big);
    }
}

ControlWindow* Dialog::GetDlgItem(int id) {
    return window_ ? window_->FindControl(id) : nullptr;
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::OnCommand(int id) {
    if (id == kIdOk) {
        OnOK();
    } else if (id == kIdCancel) {
        OnCancel();
    }
}

void Dialog::OnOK() {
    EndDialog(kIdOk);
}

void Dialog::OnCancel() {
    EndDialog(kIdCancel);
}

bool Dialog::PreTranslateMessage(const Message&) {
    return false;
}

void Dialog::OnSysCommand(int id) {
    // The low four bits are ignored, so 0x1233 compares as 0x1230. Closing goes through OnCommand,
    // so an override there sees it too.
    if ((id & 0xFFF0) == kScClose) {
        OnCommand(kIdCancel);
    }
}

void Dialog::OnWindowCommand(int id) {
    OnCommand(id);
}

bool Dialog::OnWindowPreTranslate(const Message& message) {
    return PreTranslateMessage(message);
}

void Dialog::OnWindowSysCommand(int id) {
    OnSysCommand(id);
}

void Dialog::OnWindowDestroyed() {
    for (Control* control : bound_) {
        control->Detach();
    }
    bound_.clear();
    window_ = nullptr;
}

}  // namespace kanafix::ui
