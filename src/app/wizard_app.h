// The application object: one running copy per executable name, then the
// main window, run modally; the program ends with it.
#pragma once

#include "ui/win_app.h"

namespace kanafix::app {

class CWizardApp : public ui::WinApp {
protected:
    bool InitInstance() override;

private:
    // Whether this process holds the single-instance claim; the claim goes
    // with the process.
    bool m_instanceClaimed = false;
};

}  // namespace kanafix::app
