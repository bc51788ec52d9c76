/*
 * Holds a window system session open around InitInstance, whose result it discards.
 */
#include "ui/win_app.h"

#include "ui/window_system.h"

namespace kanafix::ui {

int WinApp::Run() {
    WindowSystemSession session;
    if (!session.IsRunning()) {
        return 1;
    }
    InitInstance();
    return 0;
}

}  // namespace kanafix::ui
