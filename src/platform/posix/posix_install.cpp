// Putting a revised font in place of the installed one, in one step:
//
//   1. the new file is created without a name in the font's folder
//      (O_TMPFILE; where the file system has none, a sibling with a random
//      name, created exclusively and removed on every failure);
//   2. it gets the font's owner; its mode stays 0600 (owner only);
//   3. the bytes are written, flushed and read back into the caller's check;
//   4. it gets its access and modification times, then exactly the font's
//      extended attributes (ACLs and security labels among them: whatever
//      the folder's default ACL gave it is taken away again) and mode, all
//      through descriptors;
//   5. it is linked under a random name and renamed over the font (one
//      step: nothing runs between the two calls);
//   6. the folder is flushed.
//
// Nothing touches the font after the rename, so its times stay as set, and
// a process killed anywhere leaves the old font or the finished one. The
// unnamed file vanishes by itself when the process ends before step 5; a
// named sibling (no unnamed files here) left by a killed process carries
// either the owner-only mode or the fixed time, by which a later install in
// the folder knows and removes it, when it is still the program's own file
// (no other user's file is ever removed). Nothing is created in a folder whose
// entries cannot be removed or replaced (append-only or immutable).
#include <cerrno>
#include <cstring>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/paths.h"
#include "platform/hidden_names.h"
#include "platform/posix/posix_io.h"
#include "platform/same_bytes_check.h"
#include "platform/posix/posix_open_folder.h"
#include "platform/posix/posix_platform.h"

namespace kanafix::platform {
namespace {

using posix_io::Fail;

// Sibling names tried before giving up; each is 64 random bits, so only a
// broken random source could make them all taken.
constexpr int kSiblingNameTries = 16;
// Read-back piece size (a multiple of 4): small enough to come from memory
// the program already has, rather than fresh pages on every font.
constexpr size_t kReadBackPiece = size_t{64} << 10;

// Runs the test hook before `step`; false (with errno EIO) when it asks the
// step to fail.
bool StepMayRun(FileStep step) {
    if (RunFileStepHook(step)) {
        return true;
    }
    errno = EIO;
    return false;
}

// A new file in the folder `folderFd` that no one else can open by name: an
// unnamed file, or a fresh sibling whose name is returned in `siblingName`.
UniqueFd CreateNewFileIn(int folderFd, std::string& siblingName, FileFailure& failure) {
    siblingName.clear();
    constexpr FileStep kStep = FileStep::CreateNewFontFile;
    UniqueFd fd(::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd.Valid()) {
        return fd;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
        Fail(&failure, kStep, errno);
        return fd;
    }
    for (int attempt = 0; attempt < kSiblingNameTries; ++attempt) {
        std::string name = posix_io::RandomHiddenName();
        fd = UniqueFd(::openat(folderFd, name.c_str(),
                               O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, 0600));
        if (fd.Valid()) {
            siblingName = std::move(name);
            return fd;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    Fail(&failure, kStep, errno);
    return fd;
}

constexpr FileStep kAttributesStep = FileStep::CopyExtendedAttributes;

// The names of the extended attributes of `fd`, each ending with a zero
// byte. A file system without extended attributes has none.
bool ListAttributes(int fd, std::vector<char>& names, FileFailure& failure) {
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            names.clear();
            return errno == ENOTSUP ? true : Fail(&failure, kAttributesStep, errno);
        }
        names.assign(static_cast<size_t>(size), '\0');
        const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) {
            return Fail(&failure, kAttributesStep, errno);  // ERANGE: the list grew, ask again
        }
    }
}

bool HasName(const std::vector<char>& names, const char* name) {
    for (size_t at = 0; at < names.size();) {
        const char* listed = names.data() + at;
        if (std::strcmp(listed, name) == 0) {
            return true;
        }
        at += std::char_traits<char>::length(listed) + 1;
    }
    return false;
}

// Gives `to` exactly the extended attributes of `from`: each of the font's
// is copied, and each the new file got by itself (a folder's default ACL)
// that the font lacks is removed. An attribute that vanished in between is
// no error; one that cannot be set is, and so is an inherited ACL that
// cannot be removed. Labels the system insists on (security.*) may stay.
bool CopyExtendedAttributes(int from, int to, FileFailure& failure) {
    constexpr FileStep kStep = kAttributesStep;
    std::vector<char> names;
    std::vector<char> ownNames;
    if (!ListAttributes(from, names, failure) || !ListAttributes(to, ownNames, failure)) {
        return false;
    }
    for (size_t at = 0; at < ownNames.size();) {
        const char* name = ownNames.data() + at;
        at += std::char_traits<char>::length(name) + 1;
        if (HasName(names, name) || ::fremovexattr(to, name) == 0 || errno == ENODATA) {
            continue;
        }
        if (std::strncmp(name, "security.", 9) != 0) {
            return Fail(&failure, kStep, errno);
        }
    }
    std::vector<char> value;
    for (size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        at += std::char_traits<char>::length(name) + 1;
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA) {
                continue;
            }
            return Fail(&failure, kStep, errno);
        }
        value.assign(static_cast<size_t>(size), '\0');
        const ssize_t got = size == 0 ? 0 : ::fgetxattr(from, name, value.data(), value.size());
        if (got < 0) {
            return Fail(&failure, kStep, errno);
        }
        if (::fsetxattr(to, name, value.data(), static_cast<size_t>(got), 0) != 0) {
            return Fail(&failure, kStep, errno);
        }
    }
    return true;
}

constexpr FileStep kOwnerStep = FileStep::SetNewFontOwner;

// Gives `fd` an owner and group. Without the right to give files away the
// owner may already be the right one: only a different owner fails.
bool GiveOwner(int fd, uid_t owner, gid_t group, FileFailure& failure) {
    if (::fchown(fd, owner, group) != 0) {
        const int error = errno;
        struct stat made {};
        if (::fstat(fd, &made) != 0 || made.st_uid != owner || made.st_gid != group) {
            return Fail(&failure, kOwnerStep, error);
        }
    }
    return true;
}

// True when entries of the folder `folderFd` can be neither removed nor
// replaced (append-only or immutable): a new font linked there could never
// be taken away again. A file system without such flags has none set.
bool FolderRefusesReplacing(int folderFd) {
    int flags = 0;
    if (::ioctl(folderFd, FS_IOC_GETFLAGS, &flags) != 0) {
        return false;
    }
    return (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
}

// Flushes the new file: its bytes and its attributes in one flush.
bool FlushNewFile(int fd, FileFailure& failure) {
    if (!StepMayRun(FileStep::FlushNewFontFile) || ::fsync(fd) != 0) {
        return Fail(&failure, FileStep::FlushNewFontFile, errno);
    }
    return true;
}

// Writes `bytes` into the new file and reads them back into `check`. (The
// read-back sees what a flush writes out; a write-out that fails is the
// flush's failure.)
bool WriteAndCheck(int fd, std::span<const uint8_t> bytes, ReadBackCheck& check, FileFailure& failure) {
    if (!StepMayRun(FileStep::WriteNewFontFile) || !posix_io::WriteAll(fd, bytes)) {
        return Fail(&failure, FileStep::WriteNewFontFile, errno);
    }
    if (!StepMayRun(FileStep::ReadBackNewFontFile)) {
        return Fail(&failure, FileStep::ReadBackNewFontFile, errno);
    }
    std::vector<uint8_t> piece(std::min(bytes.size(), kReadBackPiece));
    uint64_t done = 0;
    while (done < bytes.size()) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), bytes.size() - done));
        const ssize_t got = ::pread(fd, piece.data(), want, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return Fail(&failure, FileStep::ReadBackNewFontFile, got < 0 ? errno : EIO);
        }
        // Whole words only, but for the end of the file.
        size_t usable = static_cast<size_t>(got);
        if (done + usable < bytes.size()) {
            usable -= usable % 4;
            if (usable == 0) {
                continue;  // fewer than 4 bytes came: read them again with more
            }
        }
        check.Add(std::span<const uint8_t>(piece.data(), usable));
        done += usable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != bytes.size() || !check.Passed()) {
        return Fail(&failure, FileStep::VerifyNewFontFile, 0);
    }
    return true;
}

// Links the unnamed file `fd` into `folderFd` under a fresh random name.
bool LinkUnnamed(int fd, int folderFd, std::string& name, FileFailure& failure) {
    for (int attempt = 0; attempt < kSiblingNameTries; ++attempt) {
        name = posix_io::RandomHiddenName();
        // AT_EMPTY_PATH needs a capability root has; /proc serves everyone else.
        if (::linkat(fd, "", folderFd, name.c_str(), AT_EMPTY_PATH) == 0) {
            return true;
        }
        if (errno == ENOENT || errno == EPERM) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            if (::linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                return true;
            }
        }
        if (errno != EEXIST) {
            break;
        }
    }
    name.clear();
    return Fail(&failure, FileStep::LinkNewFontFile, errno);
}

// Removes from the folder `folderFd` the files a killed write of ours left
// behind: regular files with one link, named as our siblings, that `isOurs`
// accepts. Removing a name never touches any other link to the same file.
template <typename IsOurs>
void RemoveLeftoversWhere(int folderFd, IsOurs isOurs) {
    std::unique_ptr<FolderListing> listing = posix_io::ListOpenFolder(folderFd);
    FolderEntry entry;
    while (listing && listing->Next(entry)) {
        if (entry.type != EntryType::File || !IsRandomHiddenName(entry.name)) {
            continue;
        }
        struct stat st {};
        if (::fstatat(folderFd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_nlink == 1 && isOurs(st)) {
            ::unlinkat(folderFd, entry.name.c_str(), 0);
        }
    }
}

// New fonts of a killed install: files of the user this program runs as
// (another user's file of that name, in a shared folder, is theirs: it
// stays) that still have the owner-only mode they are made with (killed
// before their times were set) or the fixed time of a revised font (killed
// later). A sibling already given another user's font's owner is left
// to that user.
void RemoveLeftovers(int folderFd, FileTime time) {
    RemoveLeftoversWhere(folderFd, [time](const struct stat& st) {
        return st.st_uid == ::geteuid() &&
               ((st.st_mode & 07777) == 0600 || (st.st_mtim.tv_sec == time && st.st_mtim.tv_nsec == 0));
    });
}

// Files of our own in one of our own folders (which no one else may
// change): any of ours.
void RemoveOwnLeftovers(int folderFd) {
    RemoveLeftoversWhere(folderFd, [](const struct stat& st) { return st.st_uid == ::geteuid(); });
}

}  // namespace

FileStatus PosixOpenFolder::InstallFile(const std::string& name, std::span<const uint8_t> bytes,
                                        FileTime time, FileIdentity expected, ReadBackCheck& check,
                                        FileFailure& failure) {
    Placement placement;
    placement.time = time;
    placement.expected = expected;
    return PutInPlace(name, bytes, placement, check, failure);
}

FileStatus PosixOpenFolder::InstallFileAs(const std::string& name, std::span<const uint8_t> bytes,
                                          const FileAttributes& attributes, FileIdentity expected,
                                          ReadBackCheck& check, FileFailure& failure) {
    Placement placement;
    placement.attributes = &attributes;
    placement.expected = expected;
    return PutInPlace(name, bytes, placement, check, failure);
}

FileStatus PosixOpenFolder::WriteFile(const std::string& name, std::span<const uint8_t> bytes,
                                      const FileAttributes& attributes, FileFailure& failure) {
    if (!IsPlainName(name)) {
        Fail(&failure, FileStep::CreateNewFile, EINVAL);
        return FileStatus::OpenFailed;
    }
    Placement placement;
    placement.attributes = &attributes;
    placement.oldFileNeeded = false;
    SameBytesCheck check(bytes);
    return PutInPlace(name, bytes, placement, check, failure);
}

FileStatus PosixOpenFolder::PutInPlace(const std::string& name, std::span<const uint8_t> bytes,
                                       const Placement& placement, ReadBackCheck& check,
                                       FileFailure& failure) {
    failure = {};
    if (!StepMayRun(FileStep::OpenFontFile)) {
        Fail(&failure, FileStep::OpenFontFile, errno);
        return FileStatus::OpenFailed;
    }
    UniqueFd font;
    struct stat fontStat {};
    if (placement.oldFileNeeded) {
        font = OpenForReading(name, &failure);
        if (!font.Valid()) {
            return FileStatus::OpenFailed;
        }
        if (::fstat(font.Get(), &fontStat) != 0 || !S_ISREG(fontStat.st_mode)) {
            Fail(&failure, FileStep::OpenFontFile, EINVAL);
            return FileStatus::OpenFailed;
        }
        const FileIdentity& expected = placement.expected;
        if (expected.Known() && (static_cast<uint64_t>(fontStat.st_dev) != expected.device ||
                                 static_cast<uint64_t>(fontStat.st_ino) != expected.index)) {
            Fail(&failure, FileStep::OpenFontFile, 0);
            failure.ownReason = FileReason::FontReplacedSinceRead;
            return FileStatus::OpenFailed;
        }
    }

    const FileAttributes* given = placement.attributes;
    if (!placement.oldFileNeeded) {
        RemoveOwnLeftovers(fd_.Get());
    } else {
        RemoveLeftovers(fd_.Get(), placement.time);
    }
    if (FolderRefusesReplacing(fd_.Get())) {
        Fail(&failure, FileStep::ReplaceFontFile, EPERM);
        return FileStatus::WriteFailed;
    }
    std::string sibling;
    UniqueFd fd = StepMayRun(FileStep::CreateNewFontFile) ? CreateNewFileIn(fd_.Get(), sibling, failure) : UniqueFd();
    if (!fd.Valid() && !failure.Failed()) {
        Fail(&failure, FileStep::CreateNewFontFile, errno);
    }
    if (!fd.Valid()) {
        return FileStatus::OpenFailed;
    }
    // A named sibling goes again on every failure.
    struct RemoveSibling {
        int folder;
        std::string* name;
        ~RemoveSibling() {
            if (!name->empty()) {
                ::unlinkat(folder, name->c_str(), 0);
            }
        }
    } removeSibling{fd_.Get(), &sibling};

    if (!StepMayRun(FileStep::SetNewFontOwner)) {
        Fail(&failure, FileStep::SetNewFontOwner, errno);
        return FileStatus::WriteFailed;
    }
    // A file of our own keeps us as its owner; a font gets the old font's
    // owner, or the one it is given.
    if (placement.oldFileNeeded &&
        !GiveOwner(fd.Get(), given != nullptr ? given->owner : fontStat.st_uid,
                   given != nullptr ? given->group : fontStat.st_gid, failure)) {
        return FileStatus::WriteFailed;
    }
    if (!WriteAndCheck(fd.Get(), bytes, check, failure)) {
        return FileStatus::WriteFailed;
    }
    // A revised font gets the fixed time in whole seconds; given times keep
    // their nanoseconds.
    const timespec times[2] = {
        given != nullptr ? timespec{static_cast<time_t>(given->access), static_cast<long>(given->accessNanoseconds)}
                         : timespec{static_cast<time_t>(placement.time), 0},
        given != nullptr
            ? timespec{static_cast<time_t>(given->modification), static_cast<long>(given->modificationNanoseconds)}
            : timespec{static_cast<time_t>(placement.time), 0}};
    if (!StepMayRun(FileStep::SetNewFontTimes) || ::futimens(fd.Get(), times) != 0) {
        Fail(&failure, FileStep::SetNewFontTimes, errno);
        return FileStatus::WriteFailed;
    }
    // Only now, with its times set, does the file lose the owner-only mode
    // (changing attributes and mode leaves the times as they are). The
    // mode comes after the attributes: an ACL sets mode bits of its own.
    if (placement.oldFileNeeded && !CopyExtendedAttributes(font.Get(), fd.Get(), failure)) {
        return FileStatus::WriteFailed;
    }
    // After fchown, which clears set-id bits. A file of our own never gets them.
    const mode_t mode = !placement.oldFileNeeded ? (given->mode & 0777)
                        : given != nullptr       ? (given->mode & 07777)
                                                 : (fontStat.st_mode & 07777);
    if (::fchmod(fd.Get(), mode) != 0) {
        Fail(&failure, kOwnerStep, errno);
        return FileStatus::WriteFailed;
    }
    // One flush makes the bytes, the times and the mode durable together.
    if (!FlushNewFile(fd.Get(), failure)) {
        return FileStatus::WriteFailed;
    }
    // Linking and renaming are one step: nothing happens between the two
    // system calls. (No call links a file over an existing name; a process
    // killed between these two leaves a linked sibling, which the next
    // install in this folder removes.)
    if (!StepMayRun(FileStep::ReplaceFontFile)) {
        Fail(&failure, FileStep::ReplaceFontFile, errno);
        return FileStatus::WriteFailed;
    }
    if (sibling.empty() && !LinkUnnamed(fd.Get(), fd_.Get(), sibling, failure)) {
        return FileStatus::WriteFailed;
    }
    if (::renameat(fd_.Get(), sibling.c_str(), fd_.Get(), name.c_str()) != 0) {
        Fail(&failure, FileStep::ReplaceFontFile, errno);
        return FileStatus::WriteFailed;
    }
    sibling.clear();  // it is the font now
    (void)StepMayRun(FileStep::FlushFontFolder);  // only a place to stop at: nothing fails here
    // The file is in place whatever this answers; it only makes the rename
    // durable sooner.
    ::fsync(fd_.Get());
    return FileStatus::Ok;
}

FileStatus PosixFiles::WriteUnnamedTemporaryFile(const std::string& folder,
                                                    std::span<const uint8_t> bytes,
                                                    ReadBackCheck& check, FileFailure& failure) {
    failure = {};
    // The temporary folder is the administrator's own choice: its path is
    // taken as it is.
    UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.Valid()) {
        Fail(&failure, FileStep::OpenTemporaryFolder, errno);
        return FileStatus::OpenFailed;
    }
    std::string sibling;
    UniqueFd fd = CreateNewFileIn(folderFd.Get(), sibling, failure);
    if (!fd.Valid()) {
        return FileStatus::OpenFailed;
    }
    if (!sibling.empty()) {
        // Without unnamed files: the name goes at once, the open file stays.
        ::unlinkat(folderFd.Get(), sibling.c_str(), 0);
    }
    return WriteAndCheck(fd.Get(), bytes, check, failure) && FlushNewFile(fd.Get(), failure)
               ? FileStatus::Ok
                                                                : FileStatus::WriteFailed;
}

}  // namespace kanafix::platform
