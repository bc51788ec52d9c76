// The machine-wide run lock: an exclusive flock on a file in root's own
// /run. Only root can make or open the file there (mode 0600), so no user
// can hold the lock to keep root's runs from working. The kernel drops the
// lock when the process ends, however it ends.
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/posix_io.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/unique_fd.h"

namespace kanafix::platform {
namespace {

constexpr char kRunLockPath[] = "/run/kanafix.lock";

class PosixRunLock : public RunLock {
public:
    explicit PosixRunLock(UniqueFd fd) : fd_(std::move(fd)) {}

private:
    UniqueFd fd_;  // closing it releases the lock
};

}  // namespace

LockStatus ClaimLockFile(const std::string& path, std::unique_ptr<RunLock>& lock,
                         FileFailure& failure) {
    constexpr FileStep kStep = FileStep::TakeRunLock;
    lock.reset();
    failure = {};
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd.Valid()) {
        posix_io::Fail(&failure, kStep, errno);
        return LockStatus::Unavailable;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        posix_io::Fail(&failure, kStep, errno);
        return LockStatus::Unavailable;
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        posix_io::Fail(&failure, kStep, EPERM);
        failure.ownReason = FileReason::RunLockNotOwnFile;
        failure.ownReasonPath = path;
        return LockStatus::Unavailable;
    }
    while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno == EWOULDBLOCK) {
            failure.step = kStep;
            failure.ownReason = FileReason::RunLockHeldAt;
            failure.ownReasonPath = path;
            return LockStatus::HeldElsewhere;
        }
        posix_io::Fail(&failure, kStep, errno);
        return LockStatus::Unavailable;
    }
    lock = std::make_unique<PosixRunLock>(std::move(fd));
    return LockStatus::Claimed;
}

LockStatus PosixProcess::ClaimRunLock(std::unique_ptr<RunLock>& lock, FileFailure& failure) {
    return ClaimLockFile(kRunLockPath, lock, failure);
}

}  // namespace kanafix::platform
