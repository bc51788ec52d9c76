// The dialog base class. A dialog object is made from a template id; its
// window is built by DoModal (a modal dialog that returns the id of the
// button that ended it) or by Create (a modeless window owned by a parent).
// Derived dialogs bind their control objects in DoDataExchange, prepare the
// window in OnInitDialog and route commands in OnCommand, the way the
// dialogs they implement are described.
#pragma once

#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/controls.h"
#include "ui/resource_module.h"
#include "ui/window_defs.h"

namespace kanafix::ui {

class Dialog;

// One pass of moving data between a dialog's controls and its members.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saveAndValidate)
        : dialog_(dialog), saveAndValidate_(saveAndValidate) {}

    bool SaveAndValidate() const { return saveAndValidate_; }
    // Binds `control` to the control `id` of the dialog's window.
    void BindControl(int id, Control& control);
    // Window to member (saving) or member to window.
    void Text(int id, std::string& value);
    // False when a control was missing or of the wrong kind.
    bool Succeeded() const { return succeeded_; }

private:
    Dialog& dialog_;
    bool saveAndValidate_;
    bool succeeded_ = true;
};

// The window menu of a dialog (on this system a context menu of the window).
class SystemMenu {
public:
    explicit SystemMenu(DialogWindow* window) : window_(window) {}
    bool IsValid() const { return window_ != nullptr; }
    void AppendSeparator();
    void AppendItem(int id, const std::string& text);

private:
    DialogWindow* window_;
};

class Dialog : private WindowEvents {
public:
    Dialog(const ResourceModule& resources, int templateId);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // The name of the dialog's class, as its run-time class record gives it.
    virtual const char* RuntimeClassName() const { return "CDialog"; }

    int TemplateId() const { return templateId_; }
    const ResourceModule& Module() const { return resources_; }
    std::string LoadString(int id) const { return resources_.LoadString(id); }

    // Builds the window, initialises it, shows it and runs it until EndDialog.
    // `owner` (may be null) owns the window: it stays above the owner and
    // shares its taskbar button. The result given to EndDialog; -1 when the
    // window cannot be built.
    int DoModal(Dialog* owner = nullptr);
    // Builds the window as a modeless dialog owned by `parent` (may be null)
    // and initialises it; shows it only when its template is visible.
    bool Create(Dialog* parent);
    // Ends a modal dialog with `result` (hides a modeless one).
    void EndDialog(int result);
    int Result() const { return result_; }

    // kSwShow or kSwHide; true when the window was visible before.
    bool ShowWindow(int command);
    // Repaints the window at once.
    void UpdateWindow();
    bool DestroyWindow();
    bool IsWindowVisible() const;
    bool HasWindow() const { return window_ != nullptr; }
    Dialog* Parent() const { return parent_; }

    // Runs DoDataExchange in the given direction.
    bool UpdateData(bool saveAndValidate);
    // An invalid menu when the template has no system menu.
    SystemMenu GetSystemMenu();
    void SetIcon(const IconImage* icon, bool big);
    // The control window `id`, or null.
    ControlWindow* GetDlgItem(int id);

    // The window (automation and screenshots); null when there is none.
    DialogWindow* Window() const { return window_; }

protected:
    // Runs once the window exists, before it is shown: binds the controls
    // (UpdateData(false)). True lets the framework give the focus to the first
    // control with a tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange& dx);
    // Routes the command of a button (or Enter, Esc, the close box). The
    // default sends 1 to OnOK and 2 to OnCancel.
    virtual void OnCommand(int id);
    virtual void OnOK();
    virtual void OnCancel();
    // Sees messages before their window does; true consumes the message.
    virtual bool PreTranslateMessage(const Message& message);
    // A window menu item. The default turns the close item into kIdCancel.
    virtual void OnSysCommand(int id);

private:
    friend class DataExchange;

    void OnWindowCommand(int id) override;
    bool OnWindowPreTranslate(const Message& message) override;
    void OnWindowSysCommand(int id) override;
    void OnWindowDestroyed() override;
    bool BuildWindow(Dialog* parent, bool modal);

    const ResourceModule& resources_;
    int templateId_;
    DialogWindow* window_ = nullptr;  // lives until DestroyWindow or its parent goes
    Dialog* parent_ = nullptr;
    std::vector<Control*> bound_;
    bool modal_ = false;
    bool inModalLoop_ = false;
    bool ended_ = false;
    int result_ = 0;
};

}  // namespace kanafix::ui
