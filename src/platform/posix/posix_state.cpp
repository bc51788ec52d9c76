// The machine's own state on POSIX systems: small files in /var/lib/kanafix,
// reached from the root one folder at a time without following a link, the
// last folder held by descriptor while its file is read or replaced. Only
// root (or, for a test's folder, the user running) may change them: a
// folder or file that its group or others may write is refused.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/unique_fd.h"

namespace kanafix::platform {
namespace {

using posix_io::Fail;

constexpr char kStateFolder[] = "/var/lib/kanafix/";
constexpr FileStep kReadStep = FileStep::ReadMachineState;
constexpr FileStep kWriteStep = FileStep::WriteMachineState;

// Owned by root or by the user running, and writable by no one else.
bool OnlyOwnerMayChange(const struct stat& st) {
    return (st.st_uid == 0 || st.st_uid == ::geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Opens the absolute folder `path` one component at a time from the root,
// never through a link. With `make`, a missing last folder is made (mode
// 0755). Invalid with `failure` (and errno ENOENT for a missing folder).
UniqueFd OpenStateFolder(const std::string& path, bool make, FileStep step, FileFailure& failure) {
    if (path.empty() || path[0] != '/') {
        Fail(&failure, step, EINVAL);
        return UniqueFd();
    }
    UniqueFd folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    size_t start = 1;
    while (folder.Valid() && start < path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty()) {
            continue;
        }
        const bool last = start >= path.size();
        if (!IsPlainName(name)) {
            Fail(&failure, step, EINVAL);
            return UniqueFd();
        }
        if (last && make && ::mkdirat(folder.Get(), name.c_str(), 0755) != 0 && errno != EEXIST) {
            Fail(&failure, step, errno);
            return UniqueFd();
        }
        folder = UniqueFd(::openat(folder.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    struct stat st {};
    if (!folder.Valid() || ::fstat(folder.Get(), &st) != 0) {
        Fail(&failure, step, errno);  // ELOOP: a link; ENOTDIR: a file of that name
        return UniqueFd();
    }
    if (!OnlyOwnerMayChange(st)) {
        Fail(&failure, step, EPERM);
        failure.ownReason = FileReason::StateFolderOpenToOthers;
        failure.ownReasonPath = path;
        return UniqueFd();
    }
    return folder;
}

}  // namespace

std::string PosixMachine::StateFolder() {
#ifdef KANAFIX_TEST_STATE_FOLDER
    // Test builds only: the tool's tests keep off the machine's own state.
    const char* configured = std::getenv("KANAFIX_STATE_FOLDER");
    if (configured != nullptr && configured[0] == '/') {
        return WithTrailingSeparator(configured);
    }
#endif
    return kStateFolder;
}

StateStatus PosixMachine::ReadStateFile(const std::string& name, std::string& text, FileFailure& failure) {
    text.clear();
    failure = {};
    const UniqueFd folder = OpenStateFolder(StateFolder(), false, kReadStep, failure);
    if (!folder.Valid()) {
        return failure.error == FileError::NotFound ? StateStatus::Missing : StateStatus::Failed;
    }
    if (!IsPlainName(name)) {
        Fail(&failure, kReadStep, EINVAL);
        return StateStatus::Failed;
    }
    const UniqueFd file(::openat(folder.Get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.Valid()) {
        Fail(&failure, kReadStep, errno);
        return failure.error == FileError::NotFound ? StateStatus::Missing : StateStatus::Failed;
    }
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) {
        Fail(&failure, kReadStep, errno);
        return StateStatus::Failed;
    }
    if (!S_ISREG(st.st_mode) || !OnlyOwnerMayChange(st) || st.st_size < 0 ||
        static_cast<uint64_t>(st.st_size) > kLargestStateFile) {
        Fail(&failure, kReadStep, EPERM);
        failure.ownReason = FileReason::StateFileNotPrivate;
        failure.ownReasonPath = StateFolder() + name;
        return StateStatus::Failed;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    if (!posix_io::ReadExactly(file.Get(), bytes)) {
        Fail(&failure, kReadStep, errno);
        return StateStatus::Failed;
    }
    text.assign(bytes.begin(), bytes.end());
    return StateStatus::Ok;
}

StateStatus PosixMachine::WriteStateFile(const std::string& name, std::string_view text, FileFailure& failure) {
    failure = {};
    const UniqueFd folder = OpenStateFolder(StateFolder(), true, kWriteStep, failure);
    if (!folder.Valid()) {
        return StateStatus::Failed;
    }
    if (!IsPlainName(name)) {
        Fail(&failure, kWriteStep, EINVAL);
        return StateStatus::Failed;
    }
    // A new file under a name nobody can guess, renamed over the old one:
    // a crash leaves the old state or the new one.
    const std::string temporary = posix_io::RandomHiddenName();
    UniqueFd file(::openat(folder.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0644));
    if (!file.Valid()) {
        Fail(&failure, kWriteStep, errno);
        return StateStatus::Failed;
    }
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const bool written = ::fchmod(file.Get(), 0644) == 0 && posix_io::WriteAll(file.Get(), bytes) &&
                         ::fsync(file.Get()) == 0;
    const int writeError = errno;
    if (!written || !file.Close() ||
        ::renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0) {
        Fail(&failure, kWriteStep, written ? errno : writeError);
        ::unlinkat(folder.Get(), temporary.c_str(), 0);
        return StateStatus::Failed;
    }
    ::fsync(folder.Get());
    return StateStatus::Ok;
}

}  // namespace kanafix::platform
