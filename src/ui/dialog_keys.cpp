/*
 * Works out what Esc and Enter do in a dialog and which characters of a static text are visible,
 * keeping no state between calls.
 */
#include "ui/dialog_keys.h"

#include "ui/window_defs.h"

namespace kanafix::ui {

DialogKeyAction DialogKey(int virtualKey, int focusedButtonId, int defaultButtonId) {
    if (virtualKey == kVkEscape) {
        return {true, kIdCancel, false};
    }
    if (virtualKey == kVkReturn) {
        if (focusedButtonId != kNoControlId) {
            return {true, focusedButtonId, true};
        }
        if (defaultButtonId != kNoControlId) {
            return {true, defaultButtonId, true};
        }
        // With no button to press, Enter sends kIdOk as a plain command.
        return {true, kIdOk, false};
    }
    return {};
}

int DefaultButtonId(const DialogTemplate& dialogTemplate) {
    for (const ControlTemplate& control : dialogTemplate.controls) {
        if (control.kind == ControlKind::DefaultPushButton) {
            return control.id;
        }
    }
    return kNoControlId;
}

std::string ShownStaticText(const std::string& text, bool noPrefix) {
    if (noPrefix) {
        return text;
    }
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            // The second & of a pair is skipped, so "A&&&B" shows as "A&B"; a lone & at the end
            // vanishes.
            shown.push_back(text[i]);
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            shown.push_back('&');
            ++i;
        }
    }
    return shown;
}

}  // namespace kanafix::ui
