// A platform that answers the drive list with folders given on the command
// line, each as a fixed drive in the order given, and passes every other
// service on to the platform that was in force. Used by `search` and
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

    platform::FileStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& out,
                                       uint64_t maxSize) override {
        return inner_.ReadWholeFile(path, out, maxSize);
    }
    platform::FileStatus CreateNewFile(const std::string& path, std::span<const uint8_t> bytes) override {
        return inner_.CreateNewFile(path, bytes);
    }
    platform::FileStatus ReplaceFile(const std::string& source, const std::string& target) override {
        return inner_.ReplaceFile(source, target);
    }
    platform::FileStatus WriteFileAtomically(const std::string& path,
                                             std::span<const uint8_t> bytes) override {
        return inner_.WriteFileAtomically(path, bytes);
    }
    platform::FileStatus SetFileTimes(const std::string& path, platform::FileTime time) override {
        return inner_.SetFileTimes(path, time);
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
    bool IsTerminal(int stream) override { return inner_.IsTerminal(stream); }
    void CatchInterrupt() override { inner_.CatchInterrupt(); }
    bool InterruptRequested() override { return inner_.InterruptRequested(); }
    void SleepMs(int milliseconds) override { inner_.SleepMs(milliseconds); }
    int TerminalColumns(int stream) override { return inner_.TerminalColumns(stream); }
    platform::FileStatus CopyFileExactly(const std::string& source, const std::string& destination,
                                         bool createFolders, int& error) override {
        return inner_.CopyFileExactly(source, destination, createFolders, error);
    }

private:
    platform::Platform& inner_;
    std::vector<platform::Drive> drives_;
};

}  // namespace kanafix::tool
