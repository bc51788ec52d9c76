// The platform on Windows, on the wide-character Win32 API. This header
// leaves windows.h out, so tests can derive from the class.
#pragma once

#include <string>

#include "platform/platform.h"

namespace kanafix::platform {

class Win32Platform : public Platform {
public:
    FileStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& out,
                             uint64_t maxSize) override;
    FileStatus CreateNewFile(const std::string& path, std::span<const uint8_t> bytes) override;
    FileStatus ReplaceFile(const std::string& source, const std::string& target) override;
    FileStatus WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) override;
    FileStatus SetFileTimes(const std::string& path, FileTime time) override;
    bool GetFileTimes(const std::string& path, FileTime& access, FileTime& modification) override;
    bool DeleteFile(const std::string& path) override;
    bool FileExists(const std::string& path) override;

    std::unique_ptr<FolderListing> ListFolder(const std::string& folder) override;
    std::optional<uint64_t> FolderDevice(const std::string& folder) override;

    std::string ExecutablePath() override;
    std::optional<std::vector<Drive>> ListDrives() override;
    bool QueryVersion(int structSize, VersionInfo& out) override;
    bool IsAdministrator() override;
    void RequestRestart() override;
    int64_t CurrentTime() override;
    int NextRandom() override;
    std::string TempFolder() override;
    FileTime LocalTimeToFileTime(int year, int month, int day, int hour, int minute,
                                 int second) override;

    bool ClaimSingleInstance(const std::string& name) override;
    bool IsTerminal(int stream) override;
    void CatchInterrupt() override;
    bool InterruptRequested() override;
    void SleepMs(int milliseconds) override;
};
}  // namespace kanafix::platform
