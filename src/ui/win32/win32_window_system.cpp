// The window system on Win32: the common controls, the thread's message pump
// and the thread's pause.
#include "ui/message_pump.h"
#include "ui/win32/win32_windows.h"
#include "ui/window_system.h"

namespace kanafix::ui {

void PumpMessages() {
    // Every message waiting now, straight to its window: no dialog keyboard
    // handling and no special handling of a quit message.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

namespace detail {
void SleepThread(int milliseconds) {
    if (milliseconds > 0) {
        ::Sleep(static_cast<DWORD>(milliseconds));
    }
}
}  // namespace detail

struct WindowSystemSession::State {
    bool running = false;
};

WindowSystemSession::WindowSystemSession() : state_(std::make_unique<State>()) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS;
    state_->running = ::InitCommonControlsEx(&controls) != FALSE;
}

WindowSystemSession::~WindowSystemSession() = default;

bool WindowSystemSession::IsRunning() const {
    return state_->running;
}

}  // namespace kanafix::ui
