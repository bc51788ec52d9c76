// The machine-wide run lock: a named mutex in the global namespace, held
// until its last handle closes (or the process ends).
#include <algorithm>

#include "platform/win32/win32_io.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace kanafix::platform {
namespace {

using win32::Fail;
using win32::UniqueHandle;

class Win32RunLock : public RunLock {
public:
    explicit Win32RunLock(UniqueHandle mutex) : mutex_(std::move(mutex)) {}

private:
    UniqueHandle mutex_;  // closing the last handle ends the claim
};

}  // namespace

LockStatus ClaimNamedRunLock(const std::string& name, std::unique_ptr<RunLock>& lock, FileFailure& failure) {
    lock.reset();
    failure = {};
    // Mutex names take no backslash after the namespace.
    std::string own = name;
    std::replace_if(own.begin(), own.end(), [](char c) { return c == '\\' || c == '/' || c == ':'; }, '_');
    std::optional<std::wstring> wide = win32::Widen("Global\\" + own);
    if (!wide) {
        Fail(&failure, FileStep::TakeRunLock, ERROR_INVALID_NAME);
        return LockStatus::Unavailable;
    }
    UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, wide->c_str()));
    if (!mutex.Valid()) {
        Fail(&failure, FileStep::TakeRunLock, ::GetLastError());
        return LockStatus::Unavailable;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        failure.step = FileStep::TakeRunLock;
        failure.ownReason = FileReason::RunLockHeld;
        return LockStatus::HeldElsewhere;
    }
    lock = std::make_unique<Win32RunLock>(std::move(mutex));
    return LockStatus::Claimed;
}

LockStatus Win32Process::ClaimRunLock(std::unique_ptr<RunLock>& lock, FileFailure& failure) {
    return ClaimNamedRunLock("KanafixRun", lock, failure);
}

}  // namespace kanafix::platform
