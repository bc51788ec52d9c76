// Process services: the run lock, the single-instance claim, Ctrl-C, the
// terminal and sleeping.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/file_types.h"

namespace kanafix::platform {

// Held while a run may change installed fonts; released when destroyed (or
// when the process ends).
class RunLock {
public:
    virtual ~RunLock() = default;
};

enum class LockStatus {
    Claimed,        // this process holds the lock
    HeldElsewhere,  // another run holds it
    Unavailable,    // no lock can be taken here (not allowed, or no place for it)
};

class ProcessServices {
public:
    virtual ~ProcessServices() = default;

    // Claims `name` for this process until it ends; false when another
    // process (or an earlier claim of this one) holds it. The test-and-claim
    // is atomic. When no claim can be made at all, the answer is true: the
    // program goes on without one.
    virtual bool ClaimSingleInstance(const std::string& name) = 0;
    // Brings the front-most visible window of another running process whose
    // executable `isCopy` accepts to the front (restored when minimised);
    // false when there is none. Where windows belong to a window system the
    // platform does not reach (Linux), nothing happens.
    virtual bool BringRunningCopyToFront(const std::function<bool(const std::string& executable)>& isCopy) = 0;
    // Claims the machine-wide lock of a run that changes installed fonts:
    // one run at a time over every user and program name. Claimed sets
    // `lock`; HeldElsewhere when another run holds it; Unavailable when no
    // lock can be taken here (`failure` says why).
    virtual LockStatus ClaimRunLock(std::unique_ptr<RunLock>& lock, FileFailure& failure) = 0;
    // Standard input (0) / output (1) / error (2) is a terminal.
    virtual bool IsTerminal(int stream) = 0;
    // From now on a stop request (Ctrl-C; on Linux also SIGTERM and SIGHUP,
    // on Windows also Ctrl-Break and the console being closed, the user
    // logging off or the system shutting down) sets a flag instead of ending
    // the process; InterruptRequested reads it.
    virtual void CatchInterrupt() = 0;
    virtual bool InterruptRequested() = 0;
    // Waits until standard input has something to read; false (at once, or
    // as soon as it comes) when a stop request is or becomes pending, so a
    // stop that arrives just before the wait cannot be missed. Where the
    // platform has no such wait, it only reads the flag.
    virtual bool WaitForInputUnlessStopped() { return !InterruptRequested(); }
    // Sleeps for the given milliseconds.
    virtual void SleepMs(int milliseconds) = 0;
    // Columns of the terminal on standard output (1) or error (2) now; 0 when
    // it is not a terminal or its size is unknown.
    virtual int TerminalColumns(int stream) {
        (void)stream;
        return 0;
    }
};

// The process services in force.
ProcessServices& Process();

}  // namespace kanafix::platform
