// Numbers the dialogs exchange with the framework: dialog results, show
// commands, the key-down message and its two keys, system commands, list view
// formats and styles. They carry the values of the desktop dialog system the
// dialogs were designed for.
#pragma once

#include <cstdint>

namespace kanafix::ui {

// Dialog results: the id of the button that ended a dialog.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// ShowWindow commands.
inline constexpr int kSwHide = 0;
inline constexpr int kSwShow = 5;

// A message before it reaches its window (see Dialog::PreTranslateMessage).
inline constexpr uint32_t kWmKeyDown = 0x0100;
inline constexpr int kVkTab = 0x09;
inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkSpace = 0x20;

struct Message {
    uint32_t message = 0;
    int wParam = 0;  // the virtual key of a key-down
};

// System menu commands (ids of the window's own menu).
inline constexpr int kScClose = 0xF060;

// List view: column format and extended styles.
inline constexpr int kLvcfmtLeft = 0;
inline constexpr uint32_t kLvsExFullRowSelect = 0x20;

}  // namespace kanafix::ui
