// Folder listing. Entry types come from the listing itself where the file
// system provides them; only folders (for their device, unless the caller
// does not want it; never "." and "..") and entries of unknown type are
// looked at further, always without following a link, and relative to the
// open folder so no path is resolved again. Plain files are never examined:
// the font search judges them by name alone.
#include <cerrno>
#include <memory>
#include <new>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/posix_io.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/unique_fd.h"

namespace kanafix::platform {
namespace {

constexpr FileStep kListStep = FileStep::ListFolder;

EntryType TypeFromMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return EntryType::File;
    }
    if (S_ISDIR(mode)) {
        return EntryType::Folder;
    }
    if (S_ISLNK(mode)) {
        return EntryType::Link;
    }
    return EntryType::Other;
}

// Fills `entry` for the name `name` of the folder `folderFd`, whose type the
// listing gave as `type` (a DT_ value). Only a folder (not "." or "..", and
// only when its device is wanted) and an entry of unknown type are looked
// at further.
void Describe(int folderFd, const char* name, unsigned char type, SubfolderDevices devices, FolderEntry& entry) {
    entry.name = name;
    entry.device = 0;
    entry.inode = 0;
    struct stat st {};
    switch (type) {
        case DT_REG:
            entry.type = EntryType::File;
            return;
        case DT_LNK:
            entry.type = EntryType::Link;
            return;
        case DT_DIR:
            entry.type = EntryType::Folder;
            if (devices == SubfolderDevices::NotWanted ||
                (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))) {
                return;  // the folder itself and its parent are never walked
            }
            break;
        case DT_UNKNOWN:
            if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) {
                entry.type = EntryType::Other;
                return;
            }
            entry.type = TypeFromMode(st.st_mode);
            if (entry.type == EntryType::Folder) {
                entry.device = static_cast<uint64_t>(st.st_dev);
                entry.inode = static_cast<uint64_t>(st.st_ino);
            }
            return;
        default:
            entry.type = EntryType::Other;
            return;
    }
    // A folder: its device tells whether it lies on another file system
    // (a mount point). Left 0 when it cannot be read.
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) == 0) {
        entry.device = static_cast<uint64_t>(st.st_dev);
        entry.inode = static_cast<uint64_t>(st.st_ino);
    }
}

class PosixFolderListing : public FolderListing {
public:
    explicit PosixFolderListing(DIR* dir) : dir_(dir) {}
    ~PosixFolderListing() override { ::closedir(dir_); }
    PosixFolderListing(const PosixFolderListing&) = delete;
    PosixFolderListing& operator=(const PosixFolderListing&) = delete;

    bool Next(FolderEntry& entry) override {
        // readdir leaves errno alone at the end and sets it on an error.
        errno = 0;
        const dirent* item = ::readdir(dir_);
        if (item == nullptr) {
            if (errno != 0) {
                posix_io::Fail(&failure_, kListStep, errno);
            }
            return false;  // the end, or a read error: either way nothing more
        }
        Describe(::dirfd(dir_), item->d_name, item->d_type, SubfolderDevices::Wanted, entry);
        return true;
    }

    FileFailure Failure() const override { return failure_; }

private:
    DIR* dir_;
    FileFailure failure_;
};

// A listing read straight from a folder's own descriptor, which it borrows:
// no second descriptor, and no look at the folder before its names.
class DescriptorListing : public FolderListing {
public:
    DescriptorListing(int folderFd, SubfolderDevices devices)
        : fd_(folderFd), devices_(devices), buffer_(TakeBuffer()) {}
    ~DescriptorListing() override {
        if (!t_spareBuffer) {
            t_spareBuffer = std::move(buffer_);
        }
    }
    DescriptorListing(const DescriptorListing&) = delete;
    DescriptorListing& operator=(const DescriptorListing&) = delete;

    bool Next(FolderEntry& entry) override {
        while (position_ >= filled_) {
            if (ended_) {
                return false;
            }
            if (!buffer_) {
                posix_io::Fail(&failure_, kListStep, ENOMEM);
                ended_ = true;
                return false;
            }
            const ssize_t got = ::getdents64(fd_, buffer_.get(), kBufferSize);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                if (got < 0) {
                    posix_io::Fail(&failure_, kListStep, errno);
                }
                ended_ = true;
                return false;
            }
            filled_ = static_cast<size_t>(got);
            position_ = 0;
        }
        const auto* item = reinterpret_cast<const struct dirent64*>(buffer_.get() + position_);
        position_ += item->d_reclen;
        Describe(fd_, item->d_name, item->d_type, devices_, entry);
        return true;
    }

    FileFailure Failure() const override { return failure_; }

private:
    static constexpr size_t kBufferSize = 32 * 1024;

    // The buffer of the last listing to end on this thread: a walk lists
    // folder after folder, and a fresh block for each costs more than many
    // a folder's names. Null when none is left and none can be had.
    static std::unique_ptr<char[]> TakeBuffer() {
        if (t_spareBuffer) {
            return std::move(t_spareBuffer);
        }
        return std::unique_ptr<char[]>(new (std::nothrow) char[kBufferSize]);
    }
    static thread_local std::unique_ptr<char[]> t_spareBuffer;

    int fd_;
    SubfolderDevices devices_;
    std::unique_ptr<char[]> buffer_;
    size_t filled_ = 0;
    size_t position_ = 0;
    bool ended_ = false;
    FileFailure failure_;
};

thread_local std::unique_ptr<char[]> DescriptorListing::t_spareBuffer;

}  // namespace

std::unique_ptr<FolderListing> posix_io::ListOpenFolder(int folderFd, FileFailure* failure) {
    // The same folder opened afresh: a listing position of its own.
    UniqueFd copy(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!copy.Valid()) {
        Fail(failure, kListStep, errno);
        return nullptr;
    }
    DIR* dir = ::fdopendir(copy.Get());
    if (dir == nullptr) {
        Fail(failure, kListStep, errno);
        return nullptr;
    }
    (void)copy.Release();  // the listing owns it now
    return std::make_unique<PosixFolderListing>(dir);
}

std::unique_ptr<FolderListing> posix_io::ListOwnDescriptor(int folderFd, SubfolderDevices devices) {
    return std::make_unique<DescriptorListing>(folderFd, devices);
}

std::unique_ptr<FolderListing> PosixFiles::ListFolder(const std::string& folder, FileFailure* failure) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        posix_io::Fail(failure, kListStep, errno);
        return nullptr;
    }
    return std::make_unique<PosixFolderListing>(dir);
}

std::optional<uint64_t> PosixFiles::FolderDevice(const std::string& folder) {
    // Trailing slashes would make lstat follow a link; "/" stays as it is.
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(st.st_dev);
}

}  // namespace kanafix::platform
