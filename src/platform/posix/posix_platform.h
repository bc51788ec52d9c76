// The file, machine and process services on Linux and other POSIX systems.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kanafix::platform {

class PosixFiles : public FileServices {
public:
    FileStatus ReadFileStart(const std::string& path, std::span<uint8_t> out, uint64_t maxSize,
                             uint64_t& size, FileFailure& failure) override;
    FileStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& out,
                             uint64_t maxSize) override;
    FileStatus CreateNewFile(const std::string& path, std::span<const uint8_t> bytes) override;
    FileStatus WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) override;
    bool GetFileTimes(const std::string& path, FileTime& access, FileTime& modification) override;
    bool DeleteFile(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    std::optional<EntryType> LookAt(const std::string& path, bool followLinks, FileFailure& failure) override;
    std::unique_ptr<FolderListing> ListFolder(const std::string& folder, FileFailure* failure = nullptr) override;
    std::optional<uint64_t> FolderDevice(const std::string& folder) override;
    std::unique_ptr<OpenFolder> OpenFolderNoLinks(const std::string& folder,
                                                  FileFailure* failure = nullptr) override;
    std::optional<std::string> ResolvePath(const std::string& path) override;
    FileStatus WriteUnnamedTemporaryFile(const std::string& folder, std::span<const uint8_t> bytes,
                                         ReadBackCheck& check, FileFailure& failure) override;
    bool OnlyThisUserMayChange(const FileAttributes& attributes) override;
};

class PosixMachine : public MachineServices {
public:
    std::string ExecutablePath() override;
    std::optional<std::vector<Drive>> ListDrives() override;
    std::optional<std::vector<std::string>> MountPoints() override;
    bool QueryVersion(int structSize, VersionInfo& out) override;
    bool IsAdministrator() override;
    void RequestRestart() override;
    int64_t CurrentTime() override;
    int NextRandom() override;
    std::string TempFolder() override;
    std::string StateFolder() override;
    StateStatus ReadStateFile(const std::string& name, std::string& text, FileFailure& failure) override;
    StateStatus WriteStateFile(const std::string& name, std::string_view text, FileFailure& failure) override;
    FileTime LocalTimeToFileTime(int year, int month, int day, int hour, int minute,
                                 int second) override;
};

class PosixProcess : public ProcessServices {
public:
    bool ClaimSingleInstance(const std::string& name) override;
    bool BringRunningCopyToFront(const std::function<bool(const std::string&)>&) override { return false; }
    // The lock file /run/kanafix.lock (root's own folder: no other user can
    // create or hold the file).
    LockStatus ClaimRunLock(std::unique_ptr<RunLock>& lock, FileFailure& failure) override;
    bool IsTerminal(int stream) override;
    void CatchInterrupt() override;
    bool InterruptRequested() override;
    bool WaitForInputUnlessStopped() override;
    void SleepMs(int milliseconds) override;
    int TerminalColumns(int stream) override;
};

// Reads the drives out of the text of /proc/self/mountinfo, in its order:
// local block-device and overlay file systems are fixed drives, removable,
// optical, network and RAM file systems get their own types, pseudo file
// systems are left out. Exposed for tests.
// `isRemovable`, given a block file system's device number ("8:17"), tells
// whether it lies on removable media; without it every such drive is fixed.
// Mounts inside a pseudo file system (such as /sys/fs/cgroup) are left out
// too; a mount point listed twice stays one drive, at its first position,
// with the type of the mount listed last (the one visible there).
std::vector<Drive> DrivesFromMountInfo(const std::string& mountInfo,
                                       const std::function<bool(const std::string&)>& isRemovable = {});

// Every mount point of /proc/self/mountinfo's text, kernel file systems
// included, each ending with '/', in the table's order; broken lines are
// left out. Exposed for tests.
std::vector<std::string> MountPointsFromMountInfo(const std::string& mountInfo);

// The run lock as an exclusive flock on the file at `path`, created when
// missing (mode 0600, never through a link). A file that is not a regular
// file owned by the effective user is refused (Unavailable): whoever made it
// could hold it for ever. Exposed for tests, which lock files of their own.
LockStatus ClaimLockFile(const std::string& path, std::unique_ptr<RunLock>& lock,
                         FileFailure& failure);
// The run lock under a name of the caller's: here the path of its lock file.
inline LockStatus ClaimNamedRunLock(const std::string& name, std::unique_ptr<RunLock>& lock,
                                    FileFailure& failure) {
    return ClaimLockFile(name, lock, failure);
}

}  // namespace kanafix::platform
