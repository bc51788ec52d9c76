/*
 * Keeps one replacement slot per service, plus a process-wide step hook. Each accessor goes
 * through InForce, which reads its slot on every call, so installing or removing a replacement
 * takes effect at the next call.
 */
#include "platform/platform.h"

#include "platform/system_platform.h"

namespace kanafix::platform {
namespace {

FileStepHook g_stepHook = nullptr;

// The system's own services, made on first use and kept for the process.
template <class Service, class SystemService>
Service& InForce() {
    // Constructed on the first call even when a replacement is in force.
    static SystemService system;
    Service* replacement = detail::Replacement<Service>();
    return replacement != nullptr ? *replacement : system;
}

}  // namespace

namespace detail {
template <class Service>
Service*& Replacement() {
    static Service* replacement = nullptr;
    return replacement;
}
// Explicit instantiations let other source files link against the template, whose body stands only
// here.
template FileServices*& Replacement<FileServices>();
template MachineServices*& Replacement<MachineServices>();
template ProcessServices*& Replacement<ProcessServices>();
}  // namespace detail

FileServices& Files() {
    return InForce<FileServices, SystemFiles>();
}

MachineServices& Machine() {
    return InForce<MachineServices, SystemMachine>();
}

ProcessServices& Process() {
    return InForce<ProcessServices, SystemProcess>();
}

void SetFileStepHook(FileStepHook hook) {
    g_stepHook = hook;
}

bool RunFileStepHook(FileStep step) {
    return g_stepHook == nullptr || g_stepHook(step);
}

}  // namespace kanafix::platform
