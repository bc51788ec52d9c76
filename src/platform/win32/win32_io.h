// Handle-level helpers of the Win32 backend, shared by its path-based file
// services, its open folders and the install of a revised font: opening
// without following reparse points, identities, whole reads and writes, new
// sibling files under unpredictable names, and the system's error texts.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/platform.h"
#include "platform/win32/unique_handle.h"

namespace kanafix::platform::win32 {

// Opens `path` without following a reparse point at its end. `access` and
// `share` as CreateFileW takes them; folders open too.
UniqueHandle OpenNoFollow(const std::string& path, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING,
                          DWORD flags = 0);

// Volume serial number and file index of an open handle.
std::optional<FileIdentity> IdentityOf(HANDLE handle);

// The identity of a folder that is not a reparse point; nullopt otherwise.
std::optional<FileIdentity> FolderIdentity(const std::string& folder);

// Lists `folder` (ending with a separator or not) as the folder `self`,
// which the listing reports first as "."; null when it cannot be listed.
std::unique_ptr<FolderListing> ListFolderAs(const std::string& folder, FileIdentity self,
                                             FileFailure* failure = nullptr);

// A plain file on a disk: no folder, reparse point or device.
bool IsRegularFile(HANDLE handle);

// The path the system reaches `handle` by, in our form (no "\\?\" prefix);
// nullopt when it cannot say.
std::optional<std::string> FinalPathOf(HANDLE handle);

// The path of `handle` on its volume, without the drive ("\fonts\a.otf");
// nullopt when the system cannot say.
std::optional<std::string> VolumePathOf(HANDLE handle);

// Paths equal as the file system compares names (case-insensitively by its
// own upper-case table).
bool SamePathText(const std::string& a, const std::string& b);

// FILETIME (100 ns since 1601, UTC) and our file time (seconds since 1970
// and the nanoseconds after them, kept to the FILETIME's 100 ns).
FILETIME ToFiletime(FileTime time, uint32_t nanoseconds = 0);
FileTime FromFiletime(const FILETIME& time, uint32_t* nanoseconds = nullptr);

// Eight bytes from the system's cryptographic generator, as 16 hex digits.
std::string RandomHexName();

// Writes all of `bytes` at the file position; false on any error.
bool WriteAll(HANDLE handle, std::span<const uint8_t> bytes);
// Reads exactly out.size() bytes at `offset`; false on an error or an early end.
bool ReadAtOffset(HANDLE handle, uint64_t offset, std::span<uint8_t> out);

// The system's text for an error number, without the trailing line break.
std::string SystemReason(DWORD error);
// Runs the test hook before `step`; false, with the last error set to an
// I/O error, when it asks the step to fail (for steps that report the last
// error of the call they guard).
bool StepMayRun(FileStep step);

// The portable kind of the system's error number `error` (None for 0). A
// status of the native API is turned into an error number first
// (RtlNtStatusToDosError).
FileError FileErrorOf(DWORD error);
// Records `step`, the kind and the text of `error` (none for 0) in `failure` when
// there is one; always false, for `return Fail(...)`.
bool Fail(FileFailure* failure, FileStep step, DWORD error);

// A new file in `folder` (ending with a separator) under a name of 64
// random bits, created exclusively (a planted name is never opened), for
// reading, writing, deleting and setting its access list, shared with no
// one; `flags` are added to the create. Its full path (as the API takes it) goes to `path`. On failure
// `failure` names `step`. Until KeepWhenClosed, the system deletes the file
// when its handle closes, also when the process is killed.
UniqueHandle CreateSibling(const std::string& folder, DWORD flags, std::wstring& path, FileFailure* failure,
                           FileStep step = FileStep::CreateNewFontFile);

// Clears the deletion that CreateSibling asked for, so the file stays when
// `handle` closes; false when the system refuses.
bool KeepWhenClosed(HANDLE handle);

// A sibling that did not become the installed file goes again on every
// path: when destroyed, unless released first, its handle is closed and its
// name deleted.
class RemoveOnExit {
public:
    RemoveOnExit(std::wstring path, UniqueHandle& handle) : path_(std::move(path)), handle_(handle) {}
    ~RemoveOnExit() {
        if (!path_.empty()) {
            handle_.Close();
            ::DeleteFileW(path_.c_str());
        }
    }
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;
    void Release() { path_.clear(); }

private:
    std::wstring path_;
    UniqueHandle& handle_;
};

}  // namespace kanafix::platform::win32
