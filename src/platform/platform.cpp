#include "platform/platform.h"

namespace kanafix::platform {
namespace {

Platform* g_override = nullptr;
FileStepHook g_stepHook = nullptr;

Platform& SystemPlatform() {
    static std::unique_ptr<Platform> system = MakeSystemPlatform();
    return *system;
}

}  // namespace

char PathSeparator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

std::string JoinPath(const std::string& folder, const std::string& relative) {
    const char separator = PathSeparator();
    std::string joined = folder;
    while (joined.size() > 1 && (joined.back() == separator || joined.back() == '/')) {
        joined.pop_back();
    }
    size_t start = 0;
    while (start < relative.size() && (relative[start] == separator || relative[start] == '/')) {
        ++start;
    }
    if (joined.empty() || (joined.back() != separator && joined.back() != '/')) {
        joined += separator;
    }
    return joined + relative.substr(start);
}

Platform& Sys() {
    return g_override != nullptr ? *g_override : SystemPlatform();
}

void SetFileStepHook(FileStepHook hook) {
    g_stepHook = hook;
}

bool RunFileStepHook(const char* step) {
    return g_stepHook == nullptr || g_stepHook(step);
}

ScopedPlatform::ScopedPlatform(Platform& replacement) : previous_(g_override) {
    g_override = &replacement;
}

ScopedPlatform::~ScopedPlatform() {
    g_override = previous_;
}

}  // namespace kanafix::platform
