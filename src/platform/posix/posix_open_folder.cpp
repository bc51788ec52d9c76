// Folders reached by descriptor. A folder is opened from the root one
// component at a time with O_NOFOLLOW, so no symbolic link anywhere on its
// path is followed; everything after that is relative to its descriptor, so
// a folder renamed or swapped for a link later cannot redirect the work.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/posix_open_folder.h"
#include "platform/posix/posix_platform.h"

namespace kanafix::platform {
namespace {

using posix_io::Fail;

// The error of a failed open of the folder `name` in `parentFd` that follows
// no link: the system answers ENOTDIR (or ELOOP) for a link, as for a file,
// so a link is told apart here and reported as one (ELOOP).
int FolderOpenError(int parentFd, const char* name, int error) {
    struct stat st {};
    if ((error == ENOTDIR || error == ELOOP) && ::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode)) {
        return ELOOP;
    }
    return error;
}

FileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}


class PosixReadableFile : public ReadableFile {
public:
    PosixReadableFile(UniqueFd fd, const struct stat& st)
        : fd_(std::move(fd)),
          size_(static_cast<uint64_t>(st.st_size)),
          identity_(IdentityOf(st)),
          attributes_(posix_io::AttributesOf(st)) {}

    uint64_t Size() const override { return size_; }
    FileIdentity Identity() const override { return identity_; }
    FileAttributes Attributes() const override { return attributes_; }

    bool ReadAt(uint64_t offset, std::span<uint8_t> out) override {
        size_t done = 0;
        while (done < out.size()) {
            if (offset + done > static_cast<uint64_t>(INT64_MAX)) {
                return Fail(&lastFailure_, kReadStep, EINVAL);
            }
            const ssize_t got = ::pread(fd_.Get(), out.data() + done, out.size() - done,
                                        static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                return Fail(&lastFailure_, kReadStep, errno);
            }
            if (got == 0) {
                // Shorter now than when it was opened.
                Fail(&lastFailure_, kReadStep, 0);
                lastFailure_.ownReason = FileReason::FileBecameShorter;
                return false;
            }
            done += static_cast<size_t>(got);
        }
        return true;
    }

    FileFailure LastReadFailure() const override { return lastFailure_; }

    // The first hole before the end tells (reads use their own offsets, so
    // moving the file's offset here changes nothing).
    bool HasHoles() override {
#ifdef SEEK_HOLE
        const off_t hole = ::lseek(fd_.Get(), 0, SEEK_HOLE);
        return hole >= 0 && static_cast<uint64_t>(hole) < size_;
#else
        return false;
#endif
    }

private:
    static constexpr FileStep kReadStep = FileStep::ReadFile;

    UniqueFd fd_;
    uint64_t size_;
    FileIdentity identity_;
    FileFailure lastFailure_;
    FileAttributes attributes_;
};

}  // namespace

PosixOpenFolder::PosixOpenFolder(UniqueFd fd, const struct stat& st)
    : fd_(std::move(fd)), identity_(IdentityOf(st)), attributes_(posix_io::AttributesOf(st)) {}

std::unique_ptr<FolderListing> PosixOpenFolder::List(FileFailure* failure) {
    return posix_io::ListOpenFolder(fd_.Get(), failure);
}

std::unique_ptr<FolderListing> PosixOpenFolder::ListOnce(SubfolderDevices devices, FileFailure* failure) {
    // A folder opened and not yet listed is read through its own descriptor
    // from the start: one open, no second look at the folder.
    if (listedOnce_) {
        return List(failure);
    }
    listedOnce_ = true;
    return posix_io::ListOwnDescriptor(fd_.Get(), devices);
}

std::unique_ptr<OpenFolder> PosixOpenFolder::OpenSubfolder(const std::string& name, FileFailure* failure) {
    constexpr FileStep kStep = FileStep::OpenFolder;
    if (!IsPlainName(name)) {
        Fail(failure, kStep, EINVAL);
        return nullptr;
    }
    UniqueFd fd(::openat(fd_.Get(), name.c_str(),
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        Fail(failure, kStep, FolderOpenError(fd_.Get(), name.c_str(), errno));
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        Fail(failure, kStep, errno);
        return nullptr;
    }
    if (!S_ISDIR(st.st_mode)) {
        Fail(failure, kStep, ENOTDIR);
        return nullptr;
    }
    return std::make_unique<PosixOpenFolder>(std::move(fd), st);
}

bool PosixOpenFolder::MayCreateFiles(FileFailure* failure) {
    // The effective ids decide, as they will for the writes.
    if (::faccessat(fd_.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        return Fail(failure, FileStep::CheckFolderForWriting, errno);
    }
    return true;
}

std::unique_ptr<OpenFolder> PosixOpenFolder::MakeSubfolder(const std::string& name, FileFailure& failure) {
    constexpr FileStep kStep = FileStep::MakeFolder;
    if (!IsPlainName(name)) {
        Fail(&failure, kStep, EINVAL);
        return nullptr;
    }
    if (::mkdirat(fd_.Get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
        Fail(&failure, kStep, errno);
        return nullptr;
    }
    UniqueFd fd(::openat(fd_.Get(), name.c_str(),
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0) {
        // ELOOP: a link; ENOTDIR: a file of that name.
        Fail(&failure, kStep, errno);
        return nullptr;
    }
    return std::make_unique<PosixOpenFolder>(std::move(fd), st);
}

FileStatus PosixOpenFolder::OpenFile(const std::string& name, std::unique_ptr<ReadableFile>& file,
                                     FileFailure* failure) {
    file.reset();
    if (!IsPlainName(name)) {
        Fail(failure, FileStep::OpenFontFile, EINVAL);
        return FileStatus::OpenFailed;
    }
    UniqueFd fd = OpenForReading(name, failure);
    if (!fd.Valid()) {
        return FileStatus::OpenFailed;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        Fail(failure, FileStep::OpenFontFile, errno);
        return FileStatus::OpenFailed;
    }
    if (!S_ISREG(st.st_mode) || st.st_size < 0) {
        Fail(failure, FileStep::OpenFontFile, EINVAL);
        return FileStatus::OpenFailed;
    }
    file = std::make_unique<PosixReadableFile>(std::move(fd), st);
    return FileStatus::Ok;
}

UniqueFd PosixOpenFolder::OpenForReading(const std::string& name, FileFailure* failure) {
    // Non-blocking: a FIFO must not hang the open; no link is followed.
    // Without the access time moving where allowed (the owner or root),
    // so a search does not touch a revised font's fixed times.
    constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    UniqueFd fd(::openat(fd_.Get(), name.c_str(), kFlags | O_NOATIME));
    if (!fd.Valid() && errno == EPERM) {
        fd = UniqueFd(::openat(fd_.Get(), name.c_str(), kFlags));
    }
    if (!fd.Valid()) {
        // ELOOP: the name is a symbolic link.
        Fail(failure, FileStep::OpenFontFile, errno);
    }
    return fd;
}

std::unique_ptr<OpenFolder> PosixFiles::OpenFolderNoLinks(const std::string& folder,
                                                             FileFailure* failure) {
    constexpr FileStep kStep = FileStep::OpenFontFolder;
    if (folder.empty() || folder.front() != '/') {
        Fail(failure, kStep, EINVAL);
        return nullptr;
    }
    // Components above the folder need only be passed through (O_PATH);
    // the folder itself is opened for listing and flushing.
    UniqueFd current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    size_t start = 0;
    std::vector<std::string> components;
    while (start < folder.size()) {
        const size_t slash = folder.find('/', start);
        const size_t end = slash == std::string::npos ? folder.size() : slash;
        const std::string component = folder.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        if (component == "..") {
            Fail(failure, kStep, EINVAL);
            return nullptr;
        }
        components.push_back(component);
    }
    for (const std::string& component : components) {
        UniqueFd next(::openat(current.Get(), component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.Valid()) {
            Fail(failure, kStep, FolderOpenError(current.Get(), component.c_str(), errno));
            return nullptr;
        }
        current = std::move(next);
    }
    if (!current.Valid()) {
        Fail(failure, kStep, errno);
        return nullptr;
    }
    UniqueFd opened(::openat(current.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!opened.Valid() || ::fstat(opened.Get(), &st) != 0) {
        Fail(failure, kStep, errno);
        return nullptr;
    }
    return std::make_unique<PosixOpenFolder>(std::move(opened), st);
}

std::optional<std::string> PosixFiles::ResolvePath(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        return std::nullopt;
    }
    return std::string(resolved);
}

}  // namespace kanafix::platform
