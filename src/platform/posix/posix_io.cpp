/*
 * Wraps raw POSIX calls so that the file services get a plain success or failure instead of short
 * counts and interruptions. The transfer loops resume after EINTR and leave errno as the failing
 * call set it, except where a zero count ends them early. Callers hand such an errno value to the
 * failure recorder, which stores both its portable kind and its text. Apart from an atomic counter
 * used for fallback names, nothing is kept between calls.
 */
#include "platform/posix/posix_io.h"
#include "platform/paths.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/hidden_names.h"
#include "platform/posix/unique_fd.h"

namespace kanafix::platform::posix_io {

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Continues after the bytes already taken: if 4 of 10 are written, the next call starts at
        // offset 4 and asks for 6. An empty span never gets here and succeeds.
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // No progress without an error would otherwise repeat this loop forever.
        if (written == 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool ReadExactly(int fd, std::span<uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::read(fd, out.data() + done, out.size() - done);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            return false;  // the file shrank under us
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool ReadStream(const std::string& path, std::string& out) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        return false;
    }
    // A failed open leaves `out` as it was; a later read error leaves the part read so far in it.
    out.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            return true;
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // The general case below would give an empty string here: "/a" yields "/", while "/a/b" yields
    // "/a".
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

std::string RandomHiddenName() {
    uint64_t value = 0;
    // GRND_NONBLOCK makes the call fail rather than wait; a short count also takes the fallback,
    // which overwrites `value` whole.
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        // No entropy yet (early boot): still distinct per process and call.
        static std::atomic<uint64_t> counter{0};
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // The counter separates calls that see the same clock reading.
        value = (static_cast<uint64_t>(::getpid()) << 40) ^ static_cast<uint64_t>(now.tv_nsec) ^
                (static_cast<uint64_t>(now.tv_sec) << 20) ^ counter.fetch_add(1);
    }
    return HiddenNameFor(value);
}

FileAttributes AttributesOf(const struct stat& st) {
    FileAttributes attributes;
    attributes.owner = static_cast<uint32_t>(st.st_uid);
    attributes.group = static_cast<uint32_t>(st.st_gid);
    // Drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes 0644.
    attributes.mode = static_cast<uint32_t>(st.st_mode & 07777);
    attributes.access = static_cast<FileTime>(st.st_atim.tv_sec);
    attributes.modification = static_cast<FileTime>(st.st_mtim.tv_sec);
    attributes.accessNanoseconds = static_cast<uint32_t>(st.st_atim.tv_nsec);
    attributes.modificationNanoseconds = static_cast<uint32_t>(st.st_mtim.tv_nsec);
    return attributes;
}

FileError FileErrorOf(int error) {
    switch (error) {
        case 0:
            return FileError::None;
        case ENOENT:
            return FileError::NotFound;
        case ELOOP:  // what an open that follows no link gives for one
            return FileError::IsLink;
        case ENOTDIR:
            return FileError::NotFolder;
        case EISDIR:
            return FileError::IsFolder;
        case EACCES:
        case EPERM:
            return FileError::AccessDenied;
        case ENOSPC:
        case EDQUOT:
            return FileError::NoSpace;
        case EROFS:
            return FileError::ReadOnly;
        case EIO:
            return FileError::InputOutput;
        default:
            // Values such as EINVAL land here; Fail still keeps their text.
            return FileError::Other;
    }
}

bool Fail(FileFailure* failure, FileStep step, int error) {
    if (failure != nullptr) {
        failure->step = step;
        // Zero means no system error, so the text stays empty instead of strerror's message for
        // success.
        failure->reason = error != 0 ? std::strerror(error) : std::string();
        failure->error = FileErrorOf(error);
    }
    return false;
}

}  // namespace kanafix::platform::posix_io

namespace kanafix::platform {

bool IsPlainName(std::string_view name) {
    // The explicit length 2 keeps the NUL in the search set; otherwise the literal would end after
    // '/'. A name with an embedded NUL would be cut short by c_str().
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\0", 2)) == name.npos;
}

}  // namespace kanafix::platform
