// File services: whole-file reads, exclusive creation, atomic replacement,
// file times. Writing opens never follow a symbolic link, and a file that is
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
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "platform/posix/posix_io.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/unique_fd.h"

namespace kanafix::platform {
namespace {

using posix_io::FolderOf;
using posix_io::ReadExactly;
using posix_io::WriteAll;

// A name for a sibling file that nobody can guess in advance. The sibling is
// created exclusively anyway; the random part only keeps a planted name from
// blocking the write.
std::string RandomSiblingName(const std::string& folder) {
    uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        static std::atomic<uint64_t> counter{0};
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        value = (static_cast<uint64_t>(::getpid()) << 40) ^ static_cast<uint64_t>(now.tv_nsec) ^
                (static_cast<uint64_t>(now.tv_sec) << 20) ^ counter.fetch_add(1);
    }
    char name[40];
    std::snprintf(name, sizeof name, ".kanafix-%016llx.tmp", static_cast<unsigned long long>(value));
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

// Copies `size` bytes from the start of `from` to `to`: inside the kernel
// where the file systems allow it, else through a buffer of modest size.
bool CopyContents(int from, int to, uint64_t size) {
    uint64_t copied = 0;
    while (copied < size) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, size - copied, 0);
        if (n > 0) {
            copied += static_cast<uint64_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0 || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)) {
            return false;  // the file shrank under us, or a real error
        }
        break;  // not supported here: copy the rest by hand
    }
    std::vector<uint8_t> buffer(std::min<uint64_t>(size - copied, uint64_t{1} << 20));
    while (copied < size) {
        const ssize_t n = ::pread(from, buffer.data(), std::min<uint64_t>(buffer.size(), size - copied),
                                  static_cast<off_t>(copied));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || !WriteAll(to, std::span<const uint8_t>(buffer.data(), static_cast<size_t>(n)))) {
            return false;
        }
        copied += static_cast<uint64_t>(n);
    }
    return true;
}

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
        sibling = RandomSiblingName(folder);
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

FileStatus PosixPlatform::ReadWholeFile(const std::string& path, std::vector<uint8_t>& out,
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

FileStatus PosixPlatform::CreateNewFile(const std::string& path, std::span<const uint8_t> bytes) {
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

FileStatus PosixPlatform::ReplaceFile(const std::string& source, const std::string& target) {
    struct stat targetStat {};
    if (::lstat(target.c_str(), &targetStat) != 0 || !S_ISREG(targetStat.st_mode)) {
        return FileStatus::OpenFailed;
    }
    // The source is copied file to file, without passing through a buffer of
    // its whole size.
    struct stat sourceStat {};
    if (::stat(source.c_str(), &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode)) {
        return FileStatus::OpenFailed;
    }
    UniqueFd from(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!from.Valid() || ::fstat(from.Get(), &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode) ||
        sourceStat.st_size < 0) {
        return FileStatus::OpenFailed;
    }
    const auto size = static_cast<uint64_t>(sourceStat.st_size);
    return WriteViaSibling(
        target, [&](int to) { return CopyContents(from.Get(), to, size); }, targetStat);
}

FileStatus PosixPlatform::WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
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

FileStatus PosixPlatform::SetFileTimes(const std::string& path, FileTime time) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return FileStatus::OpenFailed;
    }
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        return FileStatus::OpenFailed;
    }
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return FileStatus::OpenFailed;
    }
    const timespec times[2] = {{static_cast<time_t>(time), 0}, {static_cast<time_t>(time), 0}};
    const bool set = ::futimens(fd.Get(), times) == 0;
    const bool closed = fd.Close();
    return set && closed ? FileStatus::Ok : FileStatus::WriteFailed;
}

bool PosixPlatform::GetFileTimes(const std::string& path, FileTime& access, FileTime& modification) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return false;
    }
    access = st.st_atim.tv_sec;
    modification = st.st_mtim.tv_sec;
    return true;
}

bool PosixPlatform::DeleteFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool PosixPlatform::FileExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace kanafix::platform
