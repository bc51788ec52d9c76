/*
 * Answers modal dialogs from a queue, without a user. When a dialog reports itself shown, the
 * active script compares it with the front answer and posts either that answer or a cancel to the
 * dialog's window. The posted task first records a snapshot and then acts. Active scripts are
 * chained through one global pointer, so they must end in reverse order of creation.
 */
#include "ui/modal_script.h"

#include <utility>

#include "ui/dialog.h"

namespace kanafix::ui {

namespace {
ModalScript* g_activeScript = nullptr;
}  // namespace

std::string ShownDialog::TextOf(int id) const {
    for (const ShownControl& control : controls) {
        if (control.id == id) {
            return control.text;
        }
    }
    return {};
}

ModalScript::ModalScript() : previous_(g_activeScript) {
    g_activeScript = this;
}

ModalScript::~ModalScript() {
    g_activeScript = previous_;
}

ModalScript& ModalScript::Press(int templateId, int buttonId, Inspector inspect) {
    answers_.push_back({templateId, Action::Click, buttonId, std::move(inspect)});
    return *this;
}

ModalScript& ModalScript::PressKey(int templateId, int virtualKey, Inspector inspect) {
    answers_.push_back({templateId, Action::Key, virtualKey, std::move(inspect)});
    return *this;
}

ModalScript& ModalScript::CloseBox(int templateId, Inspector inspect) {
    answers_.push_back({templateId, Action::Close, 0, std::move(inspect)});
    return *this;
}

std::vector<int> ModalScript::ShownIds() const {
    std::vector<int> ids;
    for (const ShownDialog& dialog : shown_) {
        ids.push_back(dialog.templateId);
    }
    return ids;
}

std::vector<int> ModalScript::Unexpected() const {
    std::vector<int> ids;
    for (const ShownDialog& dialog : shown_) {
        if (!dialog.expected) {
            ids.push_back(dialog.templateId);
        }
    }
    return ids;
}

// Only the front answer is compared. With answers queued for templates 5 and 7, a dialog 7 that
// opens first is unexpected, and both answers stay queued.
void ModalScript::OnModalShown(Dialog& dialog) {
    DialogWindow* window = dialog.Window();
    if (!window) {
        return;
    }
    // The answer is given from inside the dialog's own modal loop.
    if (!answers_.empty() && answers_.front().templateId == dialog.TemplateId()) {
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        // The task holds the script and the dialog by address, so both must still exist when the
        // window runs it.
        window->Post([this, &dialog, answer = std::move(answer)] { Give(dialog, answer); });
        return;
    }
    window->Post([this, &dialog] {
        ShownDialog shown = Snapshot(dialog);
        shown.expected = false;
        shown_.push_back(std::move(shown));
        dialog.EndDialog(kIdCancel);
    });
}

void ModalScript::Give(Dialog& dialog, const Answer& answer) {
    // Recorded before the inspector and the answer run, so the entry shows the dialog as the user
    // would have met it.
    shown_.push_back(Snapshot(dialog));
    if (answer.inspect) {
        answer.inspect(dialog);
    }
    // Fetched only now because the inspector may have ended the dialog; without a window there is
    // nothing left to answer.
    DialogWindow* window = dialog.Window();
    if (!window) {
        return;
    }
    switch (answer.action) {
    case Action::Click:
        if (!window->ClickButton(answer.value, false)) {
            // No such button: note it and end the dialog rather than wait.
            shown_.back().expected = false;
            dialog.EndDialog(kIdCancel);
        }
        break;
    case Action::Key:
        window->PressKey(answer.value, false);
        break;
    case Action::Close:
        window->CloseBox();
        break;
    }
}

ShownDialog Snapshot(Dialog& dialog) {
    ShownDialog shown;
    shown.templateId = dialog.TemplateId();
    shown.className = dialog.RuntimeClassName();
    DialogWindow* window = dialog.Window();
    if (!window) {
        return shown;
    }
    shown.caption = window->Caption();
    for (ControlWindow* control : window->Controls()) {
        shown.controls.push_back({control->Id(), control->Kind(), control->Text()});
    }
    shown.focusedControlId = window->FocusedControlId();
    return shown;
}

namespace detail {

void NotifyModalShown(Dialog& dialog) {
    if (g_activeScript) {
        g_activeScript->OnModalShown(dialog);
    }
}

}  // namespace detail

}  // namespace kanafix::ui
