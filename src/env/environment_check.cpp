/*
 * Turns the version code and the rights test into one verdict, the first refusal winning.
 */
#include "env/environment.h"

namespace kanafix::env {

EnvironmentVerdict CheckEnvironment(bool needsRights) {
    char versionName[kVersionNameSize] = {};
    const int code = IdentifyWindowsVersion(versionName);
    if (code == kVersionQueryFailed) {
        return EnvironmentVerdict::VersionQueryFailed;
    }
    if (code == kVersionTooOld || code == kVersionNotRecognised) {
        return EnvironmentVerdict::UnsupportedSystem;
    }
    // Asked last, so an unsupported system is reported as such even without rights.
    if (needsRights && CheckUserRights() == 0) {
        return EnvironmentVerdict::NoRights;
    }
    return EnvironmentVerdict::Ok;
}

}  // namespace kanafix::env
