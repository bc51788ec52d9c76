#include "env/environment.h"

namespace kanafix::env {

std::string SingleInstanceName(const std::string& executablePath) {
#ifdef _WIN32
    const std::size_t folderEnd = executablePath.find_last_of("\\/:");
#else
    const std::size_t folderEnd = executablePath.find_last_of('/');
#endif
    std::string fileName = folderEnd == std::string::npos ? executablePath : executablePath.substr(folderEnd + 1);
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

}  // namespace kanafix::env
