// The wizard's entry point on Windows: a windowed program with the UTF-16
// entry point. It takes no arguments and reads no configuration: everything
// happens in the application object. (Declared here without the Windows
// headers, which only the platform and window-system layers include; the
// handles are passed on to nobody.)
#include "app/wizard_app.h"

extern "C" int wWinMain(void* /*instance*/, void* /*previousInstance*/, wchar_t* /*commandLine*/,
                        int /*showCommand*/) {
    kanafix::app::CWizardApp theApp;
    return theApp.Run();
}
