// Answers to modal dialogs, for tests and the screenshot tool. While a
// ModalScript is active, every modal dialog that opens is recorded with the
// texts it shows; when the next queued answer names its template, the answer
// is given through the window as a user would give it (a mouse click on a
// button, a key, the close box), so the dialog's own handlers run. A dialog
// that opens with no matching answer is recorded as unexpected and ended with
// kIdCancel, so that a test never waits for a user.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/dialog_template.h"

namespace kanafix::ui {

class Dialog;

struct ShownControl {
    int id = kNoControlId;
    ControlKind kind = ControlKind::StaticText;
    std::string text;
};

// A modal dialog as it stood when it was answered.
struct ShownDialog {
    int templateId = 0;
    std::string className;
    std::string caption;
    std::vector<ShownControl> controls;  // template order
    int focusedControlId = kNoControlId;
    bool expected = true;

    // Text of the control `id` (empty when there is none).
    std::string TextOf(int id) const;
};

class ModalScript {
public:
    // Runs with the dialog just before the answer is given.
    using Inspector = std::function<void(Dialog&)>;

    // Becomes the active script; the previous one is active again when this
    // one ends.
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // When a dialog of `templateId` opens next, click its button `buttonId`.
    ModalScript& Press(int templateId, int buttonId, Inspector inspect = {});
    // ... press the key `virtualKey` (kVkReturn, kVkEscape) in it.
    ModalScript& PressKey(int templateId, int virtualKey, Inspector inspect = {});
    // ... press its close box.
    ModalScript& CloseBox(int templateId, Inspector inspect = {});

    // Every modal dialog that opened, in order.
    const std::vector<ShownDialog>& Shown() const { return shown_; }
    std::vector<int> ShownIds() const;
    // Template ids of the dialogs that opened without a matching answer.
    std::vector<int> Unexpected() const;
    // Answers not given yet.
    std::size_t Pending() const { return answers_.size(); }

    // Called by the framework when a modal dialog has been shown.
    void OnModalShown(Dialog& dialog);

private:
    enum class Action { Click, Key, Close };
    struct Answer {
        int templateId = 0;
        Action action = Action::Click;
        int value = 0;  // button id or virtual key
        Inspector inspect;
    };

    void Give(Dialog& dialog, const Answer& answer);

    std::deque<Answer> answers_;
    std::vector<ShownDialog> shown_;
    ModalScript* previous_ = nullptr;
};

// Records what a dialog shows now.
ShownDialog Snapshot(Dialog& dialog);

namespace detail {
// Called by Dialog::DoModal once the dialog is visible.
void NotifyModalShown(Dialog& dialog);
}  // namespace detail

}  // namespace kanafix::ui
