#include "env/environment.h"

#include "platform/paths.h"

namespace kanafix::env {

std::string SingleInstanceName(const std::string& executablePath) {
    std::string fileName = platform::FileNameOf(executablePath);
    // The last extension goes; a name that only starts with a dot keeps it.
    const std::size_t dot = fileName.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        fileName.resize(dot);
    }
    return fileName + ".EXE";
}

bool ClaimSingleInstance() {
    platform::Platform& sys = platform::Sys();
    return sys.ClaimSingleInstance(SingleInstanceName(sys.ExecutablePath()));
}

bool BringRunningCopyToFront() {
    platform::Platform& sys = platform::Sys();
    const std::string name = SingleInstanceName(sys.ExecutablePath());
    // The same test as the claim's: a copy under another extension counts.
    return sys.BringRunningCopyToFront(
        [&name](const std::string& executable) { return SingleInstanceName(executable) == name; });
}

}  // namespace kanafix::env
