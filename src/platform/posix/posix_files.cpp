// Path-based file services: whole-file reads, exclusive creation, atomic
// writes of a tool's output file, file times read back. Writing opens never follow a symbolic link, and a file that is
// replaced is replaced by rename, so readers see either the old or the new
// bytes and a failure leaves the old file as it was.
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <algorithm>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/posix_io.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/unique_fd.h"

namespace kanafix::platform {
namespace {

using posix_io::FolderOf;
using posix_io::ReadExactly;
using posix_io::WriteAll;

// Writes a fresh sibling in `path`'s folder with `fill` and renames it over
// `path`. With `keep`, the sibling gets that file's owner and mode before any
// byte is written; without, it is a new file with the usual permissions (0666
// less the umask). On failure the sibling is removed and `path` is untouched.
FileStatus WriteViaSibling(const std::string& path, const std::function<bool(int)>& fill,
                           const std::optional<struct stat>& keep) {
    const std::string folder = FolderOf(path);
    const mode_t createMode = keep ? 0600 : 0666;
    std::string sibling;
    UniqueFd fd;
    for (int attempt = 0; attempt < 100 && !fd.Valid(); ++attempt) {
        sibling = (folder == "/" ? std::string() : folder) + "/" + posix_io::RandomHiddenName();
        const int raw = ::open(sibling.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC,
                               createMode);
        if (raw < 0 && errno != EEXIST) {
            return FileStatus::OpenFailed;
        }
        fd = UniqueFd(raw);
    }
    if (!fd.Valid()) {
        return FileStatus::OpenFailed;
    }

    bool ok = true;
    if (keep) {
        if (::fchown(fd.Get(), keep->st_uid, keep->st_gid) != 0) {
            // Without the right to give files away the owner may already be
            // the right one (our own file): only a different owner fails.
            struct stat made {};
            ok = ::fstat(fd.Get(), &made) == 0 && made.st_uid == keep->st_uid &&
                 made.st_gid == keep->st_gid;
        }
        // After fchown, which clears set-id bits.
        ok = ok && ::fchmod(fd.Get(), keep->st_mode & 07777) == 0;
    }
    ok = ok && fill(fd.Get()) && ::fsync(fd.Get()) == 0;
    ok = fd.Close() && ok;
    ok = ok && ::rename(sibling.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(sibling.c_str());
        return FileStatus::WriteFailed;
    }
    // Make the rename itself durable; the new file is in place either way.
    UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Valid()) {
        ::fsync(folderFd.Get());
    }
    return FileStatus::Ok;
}

}  // namespace

FileStatus PosixFiles::ReadWholeFile(const std::string& path, std::vector<uint8_t>& out,
                                        uint64_t maxSize) {
    out.clear();
    // Checked before the open as well, so a device node is never even opened.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return FileStatus::OpenFailed;
    }
    // Non-blocking: a FIFO swapped in after the check must not hang the open.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        return FileStatus::OpenFailed;
    }
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return FileStatus::OpenFailed;
    }
    if (st.st_size < 0) {
        return FileStatus::ReadFailed;
    }
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size > maxSize) {
        return FileStatus::TooLarge;
    }
    try {
        out.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return FileStatus::ReadFailed;
    }
    if (!ReadExactly(fd.Get(), out)) {
        out.clear();
        return FileStatus::ReadFailed;
    }
    return FileStatus::Ok;
}

FileStatus PosixFiles::ReadFileStart(const std::string& path, std::span<uint8_t> out, uint64_t maxSize,
                                        uint64_t& size, FileFailure& failure) {
    constexpr FileStep kStep = FileStep::ReadFile;
    failure = {};
    size = 0;
    // Checked before the open as well, so a device node is never even opened.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        posix_io::Fail(&failure, kStep, errno);
        return FileStatus::OpenFailed;
    }
    if (!S_ISREG(st.st_mode)) {
        posix_io::Fail(&failure, kStep, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return FileStatus::OpenFailed;
    }
    // Non-blocking: a FIFO swapped in after the check must not hang the open.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        posix_io::Fail(&failure, kStep, errno);
        return FileStatus::OpenFailed;
    }
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        posix_io::Fail(&failure, kStep, EINVAL);
        return FileStatus::OpenFailed;
    }
    size = static_cast<uint64_t>(st.st_size);
    if (size > maxSize) {
        posix_io::Fail(&failure, kStep, EFBIG);
        return FileStatus::TooLarge;
    }
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(size, out.size()));
    size_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::pread(fd.Get(), out.data() + done, wanted - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            posix_io::Fail(&failure, kStep, got < 0 ? errno : EIO);
            return FileStatus::ReadFailed;
        }
        done += static_cast<size_t>(got);
    }
    return FileStatus::Ok;
}

FileStatus PosixFiles::CreateNewFile(const std::string& path, std::span<const uint8_t> bytes) {
    // O_EXCL also refuses a symbolic link of that name, dangling or not.
    UniqueFd fd(::open(path.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0600));
    if (!fd.Valid()) {
        return errno == EEXIST ? FileStatus::Exists : FileStatus::OpenFailed;
    }
    bool ok = WriteAll(fd.Get(), bytes);
    ok = fd.Close() && ok;
    if (!ok) {
        ::unlink(path.c_str());
        return FileStatus::WriteFailed;
    }
    return FileStatus::Ok;
}

FileStatus PosixFiles::WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            return FileStatus::OpenFailed;  // a link, a folder, a device...
        }
        return WriteViaSibling(path, [&](int fd) { return WriteAll(fd, bytes); }, st);
    }
    if (errno != ENOENT) {
        return FileStatus::OpenFailed;
    }
    return WriteViaSibling(path, [&](int fd) { return WriteAll(fd, bytes); }, std::nullopt);
}

bool PosixFiles::GetFileTimes(const std::string& path, FileTime& access, FileTime& modification) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return false;
    }
    access = st.st_atim.tv_sec;
    modification = st.st_mtim.tv_sec;
    return true;
}

bool PosixFiles::DeleteFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool PosixFiles::FileExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<EntryType> PosixFiles::LookAt(const std::string& path, bool followLinks, FileFailure& failure) {
    struct stat st {};
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
        posix_io::Fail(&failure, FileStep::ReadFile, errno);
        return std::nullopt;
    }
    if (S_ISREG(st.st_mode)) {
        return EntryType::File;
    }
    if (S_ISDIR(st.st_mode)) {
        return EntryType::Folder;
    }
    return S_ISLNK(st.st_mode) ? EntryType::Link : EntryType::Other;
}

}  // namespace kanafix::platform
