// The wizard's entry point. The program takes no arguments and reads no
// configuration: everything happens in the application object.
#include "app/wizard_app.h"

int main() {
    kanafix::app::CWizardApp theApp;
    return theApp.Run();
}
