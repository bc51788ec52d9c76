// File helpers of the Win32 backend shared by its files and folders.
#pragma once

#include <optional>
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

// FILETIME (100 ns since 1601, UTC) and our file time (seconds since 1970).
FILETIME ToFiletime(FileTime time);
FileTime FromFiletime(const FILETIME& time);

// Eight bytes from the system's cryptographic generator, as 16 hex digits.
std::string RandomHexName();

}  // namespace kanafix::platform::win32
