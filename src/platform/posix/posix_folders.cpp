// Folder listing. Entry types come from the listing itself where the file
// system provides them; only folders (for their device) and entries of
// unknown type are looked at further, always without following a link, and
// relative to the open folder so no path is resolved again. Plain files are
// never examined: the font search judges them by name alone.
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/posix_io.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/unique_fd.h"

namespace kanafix::platform {
namespace {

constexpr char kListStep[] = "list the folder";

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
        entry.name = item->d_name;
        entry.device = 0;
        entry.inode = 0;
        struct stat st {};
        switch (item->d_type) {
            case DT_REG:
                entry.type = EntryType::File;
                return true;
            case DT_LNK:
                entry.type = EntryType::Link;
                return true;
            case DT_DIR:
                entry.type = EntryType::Folder;
                break;
            case DT_UNKNOWN:
                if (::fstatat(::dirfd(dir_), item->d_name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) {
                    entry.type = EntryType::Other;
                    return true;
                }
                entry.type = TypeFromMode(st.st_mode);
                if (entry.type == EntryType::Folder) {
                    entry.device = static_cast<uint64_t>(st.st_dev);
                    entry.inode = static_cast<uint64_t>(st.st_ino);
                }
                return true;
            default:
                entry.type = EntryType::Other;
                return true;
        }
        // A folder: its device tells whether it lies on another file system
        // (a mount point). Left 0 when it cannot be read.
        if (::fstatat(::dirfd(dir_), item->d_name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) == 0) {
            entry.device = static_cast<uint64_t>(st.st_dev);
            entry.inode = static_cast<uint64_t>(st.st_ino);
        }
        return true;
    }

    FileFailure Failure() const override { return failure_; }

private:
    DIR* dir_;
    FileFailure failure_;
};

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
