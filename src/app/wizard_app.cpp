#include "app/wizard_app.h"

#include "app/main_dialog.h"
#include "env/environment.h"

namespace kanafix::app {

bool CWizardApp::InitInstance() {
    // Another copy under the same executable name runs: end at once, showing
    // nothing.
    m_instanceClaimed = env::ClaimSingleInstance();
    if (!m_instanceClaimed) {
        return false;
    }
    CMainDialog mainDialog;
    mainDialog.DoModal();
    return false;
}

}  // namespace kanafix::app
