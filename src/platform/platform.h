// The operating-system layer. Every service the system takes from the
// operating system is a virtual member of Platform; one implementation per
// system (posix/ today). The rest of the code reaches it through Sys().
//
// Tests replace only the services that read or change the machine itself
// (drives, executable path, version query, rights, restart, clock, random
// generator, temporary folder) by deriving from the real implementation and
// installing the result with ScopedPlatform. Files and folders run for real.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace kanafix::platform {

// Result of a file service. Callers map these to their own statuses.
enum class FileStatus {
    Ok,
    OpenFailed,    // missing, no access, not a regular file, a symbolic link where none may be
    Exists,        // an exclusive create found a file (or link) of that name
    ReadFailed,    // opened, but the read came up short or failed
    WriteFailed,   // opened, but a write, flush or close failed (full disk, ...)
    TooLarge,      // larger than the caller's limit
    // The new file is finished and verified, but the old one is held open:
    // the system puts the new file in its place when the machine restarts.
    ReplacedAtRestart,
};

// Drive types, numbered as the system's drive-type query numbers them.
enum class DriveType : int {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

struct Drive {
    std::string root;  // the mount point with a trailing '/'
    DriveType type = DriveType::Unknown;

    friend bool operator==(const Drive&, const Drive&) = default;
};

// Which file a path named when it was looked at: the file system (volume)
// and the file's number on it. A later step compares it to make sure it
// reached the same file or folder and not one swapped in since.
struct FileIdentity {
    uint64_t device = 0;  // file system (POSIX st_dev; Windows volume serial number)
    uint64_t index = 0;   // file on it (POSIX st_ino; Windows file index)

    bool Known() const { return device != 0 || index != 0; }
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum class EntryType { File, Folder, Link, Other };

struct FolderEntry {
    std::string name;       // no folder part; "." and ".." are included as listed
    EntryType type = EntryType::Other;
    uint64_t device = 0;    // only for EntryType::Folder: the file system it lies on
    uint64_t inode = 0;     // only for EntryType::Folder: the folder itself on that file system
};

// What the version query reports (the fields the version identification reads).
struct VersionInfo {
    uint32_t platformId = 0;
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    std::string servicePack;  // the service-pack text, possibly empty
};

// Seconds since 1970-01-01 00:00:00 UTC, as a file time to set on a file.
using FileTime = int64_t;

// Who owns a file or folder, who may change it, and its times. Owner, group
// and mode are the POSIX numbers (mode with its set-id and sticky bits,
// 07777); on Windows, which keeps rights in access lists, they are 0.
struct FileAttributes {
    uint32_t owner = 0;
    uint32_t group = 0;
    uint32_t mode = 0;
    FileTime access = 0;
    FileTime modification = 0;
};

// An open folder listing; closed when destroyed.
class FolderListing {
public:
    virtual ~FolderListing() = default;
    // Next entry in the order the system gives; false when exhausted.
    virtual bool Next(FolderEntry& entry) = 0;
};

// Where a file service failed: the step under way and the system's own
// reason, for messages that say more than "failed".
struct FileFailure {
    std::string step;    // what was being done, e.g. "write the new font file"
    std::string reason;  // the system's text for the error (may be empty)
    int error = 0;       // the system's error number, where the system has errno values (else 0)

    bool Failed() const { return !step.empty(); }
};

// A regular file opened for reading. Closed when destroyed.
class ReadableFile {
public:
    virtual ~ReadableFile() = default;
    // The file's size when it was opened.
    virtual uint64_t Size() const = 0;
    // Which file this is (to notice a file swapped in later).
    virtual FileIdentity Identity() const = 0;
    // Reads exactly out.size() bytes at `offset`; false on an error or when
    // the file ends before.
    virtual bool ReadAt(uint64_t offset, std::span<uint8_t> out) = 0;
    // Why the last ReadAt that answered false failed (empty when unknown).
    virtual FileFailure LastReadFailure() const { return {}; }
    // Owner, mode and times when it was opened.
    virtual FileAttributes Attributes() const { return {}; }
};

// Checks what a written file holds, read back in order in pieces whose
// sizes are multiples of 4 (all but the last).
class ReadBackCheck {
public:
    virtual ~ReadBackCheck() = default;
    virtual void Add(std::span<const uint8_t> piece) = 0;
    virtual bool Passed() const = 0;
};

// A folder opened without following a symbolic link anywhere on its path.
// Everything done through it stays in that folder, whatever happens to its
// path afterwards. Closed when destroyed.
class OpenFolder {
public:
    virtual ~OpenFolder() = default;
    // (A held folder keeps no path: a walk that holds one folder per level
    // would otherwise keep every path of its branch.)
    virtual FileIdentity Identity() const = 0;
    // Owner and mode when it was opened.
    virtual FileAttributes Attributes() const { return {}; }
    // Lists the folder from its start; null when it cannot be listed.
    virtual std::unique_ptr<FolderListing> List() = 0;
    // Opens the sub-folder `name`; null when it is missing, a link or no folder.
    virtual std::unique_ptr<OpenFolder> OpenSubfolder(const std::string& name) = 0;
    // Opens the regular file `name` for reading: never through a link, never
    // a FIFO or a device, without moving its access time where the system
    // allows. OpenFailed when it is no regular file or cannot be opened.
    virtual FileStatus OpenFile(const std::string& name, std::unique_ptr<ReadableFile>& file,
                                FileFailure* failure = nullptr) = 0;
    // Replaces the regular file `name` with `bytes` in one step: the new file
    // is written unnamed in this folder, given the old file's owner, mode and
    // extended attributes, flushed, read back into `check`, given `time` as
    // its access and modification time, and only then put in place of the
    // old file; the folder is flushed. When `expected` is known, the old file
    // must still be that file. On any failure the old file is left as it was,
    // no new file remains, and `failure` says which step failed and why.
    // Where the system cannot replace a file that is open (Windows), a font
    // held open gives ReplacedAtRestart: the finished new file stays beside
    // it and is moved over it when the machine restarts.
    virtual FileStatus InstallFile(const std::string& name, std::span<const uint8_t> bytes,
                                   FileTime time, FileIdentity expected, ReadBackCheck& check,
                                   FileFailure& failure) = 0;
    // The same install, with the owner, group, mode and times in
    // `attributes` instead of the old file's owner and mode and one fixed
    // time (putting back a kept copy). Where the system keeps no owner and
    // mode, only the modification time is given.
    virtual FileStatus InstallFileAs(const std::string& name, std::span<const uint8_t> bytes,
                                     const FileAttributes& attributes, FileIdentity expected,
                                     ReadBackCheck& check, FileFailure& failure) {
        return InstallFile(name, bytes, attributes.modification, expected, check, failure);
    }
    // Opens the sub-folder `name`, made first (readable by its owner only)
    // when it is missing; null when it cannot be made or is a link or no
    // folder.
    virtual std::unique_ptr<OpenFolder> MakeSubfolder(const std::string& name, FileFailure& failure) {
        (void)name;
        failure = {"make the folder", "not available here"};
        return nullptr;
    }
    // Writes a file of our own, `name`, in one step: the new file is written
    // unnamed in this folder with the mode and times of `attributes`, flushed,
    // read back and compared, and only then put in place of any file of that
    // name; the folder is flushed. A process ended at any point leaves the
    // old file or the whole new one, and no other file.
    virtual FileStatus WriteFile(const std::string& name, std::span<const uint8_t> bytes,
                                 const FileAttributes& attributes, FileFailure& failure) {
        (void)name;
        (void)bytes;
        (void)attributes;
        failure = {"create the new file", "not available here"};
        return FileStatus::OpenFailed;
    }
    // True when an InstallFile of `name` is already waiting for the restart:
    // the system has a move queued of a finished new file of ours in this
    // folder over `name`, and that file is still there. Systems that replace
    // open files at once never have one.
    virtual bool ReplacementAwaitsRestart(const std::string& name) {
        (void)name;
        return false;
    }
};

// Held while a run may change installed fonts; released when destroyed (or
// when the process ends).
class RunLock {
public:
    virtual ~RunLock() = default;
};

enum class LockStatus {
    Claimed,        // this process holds the lock
    HeldElsewhere,  // another run holds it
    Unavailable,    // no lock can be taken here (not allowed, or no place for it)
};

// Test hook: called with the name of each step of a file service that
// changes files, just before the step; answering false makes the step fail
// (as an I/O error would). Null (the default) lets every step run.
using FileStepHook = bool (*)(const char* step);
void SetFileStepHook(FileStepHook hook);
// True when the step may run.
bool RunFileStepHook(const char* step);

class Platform {
public:
    virtual ~Platform() = default;

    // ---- Files -----------------------------------------------------------
    // Reads a whole regular file. A file larger than maxSize gives TooLarge.
    // Never blocks on a FIFO or device: only regular files are read.
    virtual FileStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& out,
                                     uint64_t maxSize = 0x7FFFFFFF) = 0;
    // Reads the start of a regular file: its size into `size` and its first
    // min(size, out.size()) bytes into `out`. A file larger than maxSize
    // gives TooLarge and is not read. On failure `failure` says why.
    virtual FileStatus ReadFileStart(const std::string& path, std::span<uint8_t> out, uint64_t maxSize,
                                     uint64_t& size, FileFailure& failure) = 0;
    // Creates a new file exclusively (never through a symbolic link, mode 0600)
    // and writes all bytes to it. Exists when the name is taken.
    virtual FileStatus CreateNewFile(const std::string& path, std::span<const uint8_t> bytes) = 0;
    // Writes `bytes` to `path` atomically (sibling file + rename); creates the
    // file when it does not exist. Never writes through a symbolic link.
    virtual FileStatus WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) = 0;
    // Reads back the access and modification times (tests and reports).
    virtual bool GetFileTimes(const std::string& path, FileTime& access, FileTime& modification) = 0;
    // Deletes a file; a missing file is no error.
    virtual bool DeleteFile(const std::string& path) = 0;
    virtual bool FileExists(const std::string& path) = 0;

    // ---- Folders ---------------------------------------------------------
    // Starts a listing of `folder` (with or without trailing '/'); null when
    // the folder cannot be listed.
    virtual std::unique_ptr<FolderListing> ListFolder(const std::string& folder) = 0;
    // Device of the file system `folder` lies on; nullopt when it cannot be read.
    virtual std::optional<uint64_t> FolderDevice(const std::string& folder) = 0;
    // Opens `folder` (absolute, with or without trailing separator) from the
    // root one component at a time, following no symbolic link anywhere.
    // Null when any component is missing, a link or no folder.
    virtual std::unique_ptr<OpenFolder> OpenFolderNoLinks(const std::string& folder,
                                                          FileFailure* failure = nullptr) = 0;
    // The absolute path of `path` with every link resolved (the user's own
    // choice of a folder on the command line); nullopt when it does not exist.
    virtual std::optional<std::string> ResolvePath(const std::string& path) = 0;
    // Writes `bytes` to a file without a name in `folder`, flushes it, reads
    // it back into `check` and lets the file vanish. Ok when every step
    // succeeded and the check passed.
    virtual FileStatus WriteUnnamedTemporaryFile(const std::string& folder,
                                                 std::span<const uint8_t> bytes,
                                                 ReadBackCheck& check, FileFailure& failure) = 0;
    // True when a file or folder with `attributes` belongs to the user this
    // program runs as and no one else may change it: not writable by its
    // group or others. Windows keeps rights in access lists, which are not
    // read here: there every file passes.
    virtual bool OnlyThisUserMayChange(const FileAttributes& attributes) {
        (void)attributes;
        return true;
    }

    // ---- Machine services (replaceable by tests) --------------------------
    // Full path of the running executable.
    virtual std::string ExecutablePath() = 0;
    // The drives in the order the system lists them; nullopt when unavailable.
    virtual std::optional<std::vector<Drive>> ListDrives() = 0;
    // The version query with the given structure size (156 extended, 148
    // basic); false when the query fails.
    virtual bool QueryVersion(int structSize, VersionInfo& out) = 0;
    // True when the user runs with administrator rights in effect.
    virtual bool IsAdministrator() = 0;
    // Asks the system for a forced restart. Results are not reported.
    virtual void RequestRestart() = 0;
    // Calendar time in seconds since 1970 (the runtime's time function).
    virtual int64_t CurrentTime() = 0;
    // Next value of the runtime's unseeded pseudo-random generator.
    virtual int NextRandom() = 0;
    // The temporary folder, ending with '/'.
    virtual std::string TempFolder() = 0;
    // Converts a local calendar time to a file time.
    virtual FileTime LocalTimeToFileTime(int year, int month, int day, int hour, int minute,
                                         int second) = 0;

    // ---- Process ---------------------------------------------------------
    // Claims `name` for this process until it ends; false when another
    // process (or an earlier claim of this one) holds it. The test-and-claim
    // is atomic. When no claim can be made at all, the answer is true: the
    // program goes on without one.
    virtual bool ClaimSingleInstance(const std::string& name) = 0;
    // Brings the front-most visible window of another running process whose
    // executable `isCopy` accepts to the front (restored when minimised);
    // false when there is none. Where windows belong to a window system the
    // platform does not reach (Linux), nothing happens.
    virtual bool BringRunningCopyToFront(const std::function<bool(const std::string& executable)>& isCopy) = 0;
    // Claims the machine-wide lock of a run that changes installed fonts:
    // one run at a time over every user and program name. Claimed sets
    // `lock`; HeldElsewhere when another run holds it; Unavailable when no
    // lock can be taken here (`failure` says why).
    virtual LockStatus ClaimRunLock(std::unique_ptr<RunLock>& lock, FileFailure& failure) = 0;
    // Standard input (0) / output (1) / error (2) is a terminal.
    virtual bool IsTerminal(int stream) = 0;
    // From now on an interrupt (Ctrl-C) sets a flag instead of ending the
    // process; InterruptRequested reads it.
    virtual void CatchInterrupt() = 0;
    virtual bool InterruptRequested() = 0;
    // Sleeps for the given milliseconds.
    virtual void SleepMs(int milliseconds) = 0;
    // Columns of the terminal on standard output (1) or error (2) now; 0 when
    // it is not a terminal or its size is unknown.
    virtual int TerminalColumns(int stream) {
        (void)stream;
        return 0;
    }

};


// The platform in force: the system's own unless a test installed another.
Platform& Sys();

// The implementation for the system this was built for.
std::unique_ptr<Platform> MakeSystemPlatform();

// Installs a replacement platform for its lifetime (tests only).
class ScopedPlatform {
public:
    explicit ScopedPlatform(Platform& replacement);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    Platform* previous_;
};

}  // namespace kanafix::platform
