// Exact copies of a file (the backups the command-line tool keeps and puts
// back): bytes, owner, mode and times, written to a sibling reached through
// its folder's descriptor and renamed into place.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/posix/posix_io.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/unique_fd.h"

namespace kanafix::platform {
namespace {

constexpr size_t kCopyBuffer = size_t{1} << 20;

// Makes every missing folder of `folder` (mode 0700); an existing component
// must be a folder, not a link to one.
bool MakeFolders(const std::string& folder, int& error) {
    // Searching from 1 skips a leading '/': "/a/b" handles "/a", then "/a/b"; the whole folder
    // comes last, when find returns npos.
    for (size_t at = folder.find('/', 1); ; at = folder.find('/', at + 1)) {
        const std::string part = at == std::string::npos ? folder : folder.substr(0, at);
        // EEXIST is no success yet, since a file or link may have that name; lstat below decides,
        // without following a link.
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = errno;
            return false;
        }
        struct stat st {};
        if (!part.empty() && ::lstat(part.c_str(), &st) != 0) {
            error = errno;
            return false;
        }
        if (!part.empty() && !S_ISDIR(st.st_mode)) {
            error = ENOTDIR;
            return false;
        }
        if (at == std::string::npos) {
            return true;
        }
    }
}

std::string RandomName() {
    uint64_t value = 0;
    // GRND_NONBLOCK fails instead of waiting for the kernel's random pool; the process id and the
    // time then make up the value. O_EXCL in the caller, not this name, rules out overwriting a
    // file.
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        value = static_cast<uint64_t>(::getpid()) << 32 ^ static_cast<uint64_t>(::time(nullptr));
    }
    char name[40];
    std::snprintf(name, sizeof name, ".kanafix-%016llx.tmp", static_cast<unsigned long long>(value));
    return name;
}

bool CopyBytes(int from, int to, uint64_t size) {
    // At most 1 MiB at a time: a size of 2.5 MiB goes in chunks of 1, 1 and 0.5. A size of 0
    // leaves the buffer empty and skips the loop.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(size, kCopyBuffer)));
    uint64_t copied = 0;
    while (copied < size) {
        const std::span<uint8_t> chunk(buffer.data(),
                                       static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - copied)));
        if (!posix_io::ReadExactly(from, chunk) || !posix_io::WriteAll(to, chunk)) {
            return false;
        }
        copied += chunk.size();
    }
    return true;
}

}  // namespace

// The destination keeps its old content until the final renameat. OpenFailed is returned while no
// sibling exists yet, WriteFailed once one was made and had to be unlinked.
FileStatus PosixPlatform::CopyFileExactly(const std::string& source, const std::string& destination,
                                          bool createFolders, int& error) {
    error = 0;
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the fstat check then
    // turns away whatever is not a regular file.
    UniqueFd from(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!from.Valid() || ::fstat(from.Get(), &st) != 0) {
        error = errno;
        return FileStatus::OpenFailed;
    }
    if (!S_ISREG(st.st_mode) || st.st_size < 0) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return FileStatus::OpenFailed;
    }

    const std::string folder = posix_io::FolderOf(destination);
    const std::string name = destination.substr(destination.find_last_of('/') + 1);
    if (name.empty() || (createFolders && !MakeFolders(folder, error))) {
        error = error != 0 ? error : EINVAL;
        return FileStatus::OpenFailed;
    }
    // The descriptor pins the folder, so the check, the sibling and the rename all act in the same
    // one even if its path changes meanwhile.
    UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folderFd.Valid()) {
        error = errno;
        return FileStatus::OpenFailed;
    }
    struct stat existing {};
    // Without createFolders the destination must already exist, so ENOENT is an error too; with
    // it, a missing file is fine.
    if (::fstatat(folderFd.Get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            error = S_ISDIR(existing.st_mode) ? EISDIR : ELOOP;
            return FileStatus::OpenFailed;
        }
    } else if (!createFolders || errno != ENOENT) {
        error = errno;
        return FileStatus::OpenFailed;
    }

    std::string sibling;
    UniqueFd to;
    for (int attempt = 0; attempt < 16 && !to.Valid(); ++attempt) {
        sibling = RandomName();
        // Mode 0600 keeps the bytes private until owner and mode are set.
        to = UniqueFd(::openat(folderFd.Get(), sibling.c_str(),
                               O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0600));
        if (!to.Valid() && errno != EEXIST) {
            break;
        }
    }
    if (!to.Valid()) {
        error = errno;
        return FileStatus::OpenFailed;
    }
    bool ok = CopyBytes(from.Get(), to.Get(), static_cast<uint64_t>(st.st_size));
    if (ok && ::fchown(to.Get(), st.st_uid, st.st_gid) != 0) {
        // Without the right to give files away only a different owner fails.
        struct stat made {};
        ok = ::fstat(to.Get(), &made) == 0 && made.st_uid == st.st_uid && made.st_gid == st.st_gid;
    }
    // The mode follows the owner because a change of owner can clear the set-user-ID and
    // set-group-ID bits.
    ok = ok && ::fchmod(to.Get(), st.st_mode & 07777) == 0 && ::fsync(to.Get()) == 0;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    // Times come after the last write, which would move the modification time.
    ok = ok && ::futimens(to.Get(), times) == 0;
    // errno is saved before Close can change it.
    if (!ok) {
        error = errno;
    }
    // Close stands first so that it runs after a failure too.
    ok = to.Close() && ok;
    if (ok && ::renameat(folderFd.Get(), sibling.c_str(), folderFd.Get(), name.c_str()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlinkat(folderFd.Get(), sibling.c_str(), 0);
        error = error != 0 ? error : EIO;
        return FileStatus::WriteFailed;
    }
    ::fsync(folderFd.Get());
    return FileStatus::Ok;
}

}  // namespace kanafix::platform
