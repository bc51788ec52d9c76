#include "app/wizard_app.h"

#include "app/main_dialog.h"
#include "env/environment.h"

namespace kanafix::app {

bool CWizardApp::InitInstance() {
    // Another copy under the same executable name runs: its window comes to
    // the front, and this one ends at once, showing nothing.
    m_instanceClaimed = env::ClaimSingleInstance();
    if (!m_instanceClaimed) {
        env::BringRunningCopyToFront();
        return false;
    }
    CMainDialog mainDialog;
    mainDialog.DoModal();
    return false;
}

}  // namespace kanafix::app
