#include "platform/platform.h"

namespace kanafix::platform {
namespace {

Platform* g_override = nullptr;

Platform& SystemPlatform() {
    static std::unique_ptr<Platform> system = MakeSystemPlatform();
    return *system;
}

}  // namespace

Platform& Sys() {
    return g_override != nullptr ? *g_override : SystemPlatform();
}

ScopedPlatform::ScopedPlatform(Platform& replacement) : previous_(g_override) {
    g_override = &replacement;
}

ScopedPlatform::~ScopedPlatform() {
    g_override = previous_;
}

}  // namespace kanafix::platform
