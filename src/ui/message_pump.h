// The thread's message pump and the processor yield that the long-running
// handlers use to keep their windows alive.
#pragma once

#include <functional>

namespace kanafix::ui {

// Processes every event pending for this thread and returns when none is
// left. No dialog keyboard handling and no quit handling of its own.
void PumpMessages();

// Suspends the thread for `milliseconds` (or hands the request to the hook
// installed by a ScopedSleepHook).
void Sleep(int milliseconds);

// Replaces Sleep for its lifetime (tests count the requested pauses instead
// of waiting for them).
class ScopedSleepHook {
public:
    explicit ScopedSleepHook(std::function<void(int)> hook);
    ~ScopedSleepHook();
    ScopedSleepHook(const ScopedSleepHook&) = delete;
    ScopedSleepHook& operator=(const ScopedSleepHook&) = delete;

private:
    std::function<void(int)> previous_;
};

}  // namespace kanafix::ui
