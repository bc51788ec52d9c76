// The application object: the program's start-up hook runs once the window
// system is up. Every window of a program runs modally (or inside a modal
// window's handlers), so there is no application-wide message loop: the
// program ends when InitInstance returns.
#pragma once

namespace kanafix::ui {

class WinApp {
public:
    WinApp() = default;
    virtual ~WinApp() = default;
    WinApp(const WinApp&) = delete;
    WinApp& operator=(const WinApp&) = delete;

    // Starts the window system when needed, runs InitInstance and returns the
    // program's exit code: 0, or 1 when no window system could be reached.
    int Run();

protected:
    // The instance initialisation. Its result says whether an application
    // message loop should follow; this framework has none to run.
    virtual bool InitInstance() = 0;
};

}  // namespace kanafix::ui
