/*
 * Routes Sleep to one process-wide hook when it is set, otherwise to the backend's pause. Each
 * ScopedSleepHook keeps the hook it replaced, so nested ones must end in reverse order of
 * creation.
 */
#include "ui/message_pump.h"

#include <utility>

namespace kanafix::ui {

namespace detail {
void SleepThread(int milliseconds);  // the backend's own pause
}  // namespace detail

namespace {
std::function<void(int)> g_sleepHook;
}  // namespace

void Sleep(int milliseconds) {
    if (g_sleepHook) {
        g_sleepHook(milliseconds);
        return;
    }
    detail::SleepThread(milliseconds);
}

ScopedSleepHook::ScopedSleepHook(std::function<void(int)> hook)
    : previous_(std::exchange(g_sleepHook, std::move(hook))) {}

ScopedSleepHook::~ScopedSleepHook() {
    g_sleepHook = std::move(previous_);
}

}  // namespace kanafix::ui
