#include "env/environment.h"

namespace kanafix::env {

int CheckUserRights() {
    char name[kVersionNameSize];
    const int code = IdentifyWindowsVersion(name);
    // Systems without user rights let everybody go on; every other code,
    // the failures included, needs administrator rights.
    if (code < kFirstCodeWithUserRights) {
        return 1;
    }
    return IsAdministrator() != 0 ? 1 : 0;
}

int IsAdministrator() {
    return platform::Machine().IsAdministrator() ? 1 : 0;
}

int RestartWindows() {
    platform::Machine().RequestRestart();
    return 1;
}

}  // namespace kanafix::env
