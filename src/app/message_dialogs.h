// The four message dialogs: a text given to SetMessage, shown in one control,
// and buttons with the framework's default handling (id 1 ends with kIdOk,
// id 2, Esc and the close box with kIdCancel).
#pragma once

#include <string>

#include "app/res/resource.h"
#include "app/res/resources.h"
#include "ui/controls.h"
#include "ui/dialog.h"

namespace kanafix::app {

// The shape the message dialogs share: the template, the control that shows
// the message and the kind of that control.
template <typename MessageControl, int kTemplate, int kMessageControl>
class MessageDialogOf : public ui::Dialog {
public:
    MessageDialogOf() : ui::Dialog(Resources(), kTemplate) {}

    // Stores a copy of the text to show.
    void SetMessage(const std::string& text) { m_message = text; }
    const std::string& MessageText() const { return m_message; }

protected:
    void DoDataExchange(ui::DataExchange& dx) override {
        ui::Dialog::DoDataExchange(dx);
        dx.BindControl(kMessageControl, m_messageCtrl);
    }

    bool OnInitDialog() override {
        ui::Dialog::OnInitDialog();
        m_messageCtrl.SetWindowText(m_message);
        return true;
    }

    std::string m_message;
    MessageControl m_messageCtrl;
};

// Closing messages of a failed or stopped run: 了解.
class CEndDialog : public MessageDialogOf<ui::StaticText, IDD_END_DIALOG, IDC_MESSAGE_STATIC> {
public:
    const char* RuntimeClassName() const override { return "CEndDialog"; }
};

// Stop confirmations: はい (kIdOk) and いいえ (kIdCancel); long lines wrap.
class CMessageDialog : public MessageDialogOf<ui::Edit, IDD_MESSAGE_DIALOG, IDC_MESSAGE_EDIT> {
public:
    const char* RuntimeClassName() const override { return "CMessageDialog"; }
};

// Refusals and notices: 了　解; a long line scrolls sideways instead of wrapping.
class COKDialog : public MessageDialogOf<ui::Edit, IDD_OK_DIALOG, IDC_MESSAGE_EDIT> {
public:
    const char* RuntimeClassName() const override { return "COKDialog"; }
};

// The success message: 再起動 (kIdOk) leads to the restart, キャンセル does not.
class CNormalEndDialog
    : public MessageDialogOf<ui::StaticText, IDD_NORMAL_END_DIALOG, IDC_MESSAGE_STATIC> {
public:
    const char* RuntimeClassName() const override { return "CNormalEndDialog"; }
};

// Shows `dialog` modally with the text `stringId` of the string table and
// returns its result. A confirmation is owned by the window it asks about
// (`owner`), so it has no taskbar button of its own.
template <typename MessageDialog>
int ShowMessage(int stringId, ui::Dialog* owner = nullptr) {
    MessageDialog dialog;
    dialog.SetMessage(LoadString(stringId));
    return dialog.DoModal(owner);
}

}  // namespace kanafix::app
