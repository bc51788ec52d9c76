// The file, machine and process services on Windows, on the wide-character
// Win32 API. This header leaves windows.h out, so tests can derive from the
// classes.
#pragma once

#include <string>

#include "platform/platform.h"

namespace kanafix::platform {

// Holds no data of its own, so a call depends only on its arguments and the file system.
class Win32Files : public FileServices {
public:
    FileStatus ReadFileStart(const std::string& path, std::span<uint8_t> out, uint64_t maxSize,
                             uint64_t& size, FileFailure& failure) override;
    // A file over maxSize must give TooLarge: the revision reader takes that status to mean the
    // file is longer than its pins list.
    FileStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& out,
                             uint64_t maxSize) override;
    FileStatus CreateNewFile(const std::string& path, std::span<const uint8_t> bytes) override;
    FileStatus WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) override;
    bool GetFileTimes(const std::string& path, FileTime& access, FileTime& modification) override;
    // windows.h defines a macro of this name, so sources that need both include windows_api.h,
    // which removes it.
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
};

class Win32Machine : public MachineServices {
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
    FileTime LocalTimeToFileTime(int year, int month, int day, int hour, int minute,
                                 int second) override;
    // Ends with a backslash, because the state file functions append the name directly. Empty when
    // the system names no ProgramData folder, and both then fail.
    std::string StateFolder() override;
    // Missing covers an absent folder as well as an absent file, and failure is filled in then
    // too.
    StateStatus ReadStateFile(const std::string& name, std::string& text, FileFailure& failure) override;
    // Writes a sibling file, flushes it and moves it over the target, so a failure before the move
    // leaves the old state in place.
    StateStatus WriteStateFile(const std::string& name, std::string_view text, FileFailure& failure) override;
};

class Win32Process : public ProcessServices {
public:
    // False also for a second claim by the same process, since the first handle stays open. A name
    // that cannot be widened gives true.
    bool ClaimSingleInstance(const std::string& name) override;
    bool BringRunningCopyToFront(const std::function<bool(const std::string&)>& isCopy) override;
    // The named mutex Global\KanafixRun.
    LockStatus ClaimRunLock(std::unique_ptr<RunLock>& lock, FileFailure& failure) override;
    bool IsTerminal(int stream) override;
    int TerminalColumns(int stream) override;
    // InterruptRequested stays false until this installs the handler; once set, the flag is not
    // cleared.
    void CatchInterrupt() override;
    bool InterruptRequested() override;
    // Zero or less returns at once: cast to DWORD, -1 would be INFINITE.
    void SleepMs(int milliseconds) override;
};

// The run lock under a name of the caller's (tests take names of their own).
LockStatus ClaimNamedRunLock(const std::string& name, std::unique_ptr<RunLock>& lock, FileFailure& failure);

}  // namespace kanafix::platform
