// A platform that answers the drive list with folders given on the command
// line, each as a fixed drive in the order given, and passes every other
// service on to the platform that was in force. Each folder is resolved once
// (links above it included, the user's own choice); the walk below it then
// follows no link. Used by `search` and
// `revise` when ROOT... arguments are given.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace kanafix::tool {

class RootsAsDrives : public platform::Platform {
public:
    RootsAsDrives(platform::Platform& inner, const std::vector<std::string>& roots);

    std::optional<std::vector<platform::Drive>> ListDrives() override { return drives_; }

    platform::FileStatus ReadFileStart(const std::string& path, std::span<uint8_t> out, uint64_t maxSize,
                                       uint64_t& size, platform::FileFailure& failure) override {
        return inner_.ReadFileStart(path, out, maxSize, size, failure);
    }
    platform::FileStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& out,
                                       uint64_t maxSize) override {
        return inner_.ReadWholeFile(path, out, maxSize);
    }
    platform::FileStatus CreateNewFile(const std::string& path, std::span<const uint8_t> bytes) override {
        return inner_.CreateNewFile(path, bytes);
    }
    platform::FileStatus WriteFileAtomically(const std::string& path,
                                             std::span<const uint8_t> bytes) override {
        return inner_.WriteFileAtomically(path, bytes);
    }
    bool GetFileTimes(const std::string& path, platform::FileTime& access,
                      platform::FileTime& modification) override {
        return inner_.GetFileTimes(path, access, modification);
    }
    bool DeleteFile(const std::string& path) override { return inner_.DeleteFile(path); }
    bool FileExists(const std::string& path) override { return inner_.FileExists(path); }
    std::unique_ptr<platform::FolderListing> ListFolder(const std::string& folder) override {
        return inner_.ListFolder(folder);
    }
    std::optional<uint64_t> FolderDevice(const std::string& folder) override {
        return inner_.FolderDevice(folder);
    }
    std::unique_ptr<platform::OpenFolder> OpenFolderNoLinks(const std::string& folder,
                                                            platform::FileFailure* failure) override {
        return inner_.OpenFolderNoLinks(folder, failure);
    }
    std::optional<std::string> ResolvePath(const std::string& path) override {
        return inner_.ResolvePath(path);
    }
    platform::FileStatus WriteUnnamedTemporaryFile(const std::string& folder,
                                                   std::span<const uint8_t> bytes,
                                                   platform::ReadBackCheck& check,
                                                   platform::FileFailure& failure) override {
        return inner_.WriteUnnamedTemporaryFile(folder, bytes, check, failure);
    }
    platform::LockStatus ClaimRunLock(std::unique_ptr<platform::RunLock>& lock,
                                      platform::FileFailure& failure) override {
        return inner_.ClaimRunLock(lock, failure);
    }
    std::string ExecutablePath() override { return inner_.ExecutablePath(); }
    bool QueryVersion(int structSize, platform::VersionInfo& out) override {
        return inner_.QueryVersion(structSize, out);
    }
    bool IsAdministrator() override { return inner_.IsAdministrator(); }
    void RequestRestart() override { inner_.RequestRestart(); }
    int64_t CurrentTime() override { return inner_.CurrentTime(); }
    int NextRandom() override { return inner_.NextRandom(); }
    std::string TempFolder() override { return inner_.TempFolder(); }
    platform::FileTime LocalTimeToFileTime(int year, int month, int day, int hour, int minute,
                                           int second) override {
        return inner_.LocalTimeToFileTime(year, month, day, hour, minute, second);
    }
    bool ClaimSingleInstance(const std::string& name) override {
        return inner_.ClaimSingleInstance(name);
    }
    bool BringRunningCopyToFront(const std::function<bool(const std::string&)>& isCopy) override {
        return inner_.BringRunningCopyToFront(isCopy);
    }
    bool IsTerminal(int stream) override { return inner_.IsTerminal(stream); }
    void CatchInterrupt() override { inner_.CatchInterrupt(); }
    bool InterruptRequested() override { return inner_.InterruptRequested(); }
    void SleepMs(int milliseconds) override { inner_.SleepMs(milliseconds); }
    int TerminalColumns(int stream) override { return inner_.TerminalColumns(stream); }
    bool OnlyThisUserMayChange(const platform::FileAttributes& attributes) override {
        return inner_.OnlyThisUserMayChange(attributes);
    }

private:
    platform::Platform& inner_;
    std::vector<platform::Drive> drives_;
};

}  // namespace kanafix::tool
