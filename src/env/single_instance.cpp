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
    return platform::Process().ClaimSingleInstance(SingleInstanceName(platform::Machine().ExecutablePath()));
}

bool BringRunningCopyToFront() {
    const std::string name = SingleInstanceName(platform::Machine().ExecutablePath());
    // The same test as the claim's: a copy under another extension counts.
    return platform::Process().BringRunningCopyToFront(
        [&name](const std::string& executable) { return SingleInstanceName(executable) == name; });
}

}  // namespace kanafix::env
