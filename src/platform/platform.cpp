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
