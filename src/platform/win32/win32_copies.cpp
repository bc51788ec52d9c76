// Exact copies of a file (the backups the command-line tool keeps and puts
// back): bytes, attributes and times, written to a sibling made with
// CREATE_NEW under an unpredictable name, flushed, and moved into place in
// one step. Neither path is followed through a reparse point.
#include "platform/win32/windows_api.h"

#include <cerrno>
#include <vector>

#include "platform/paths.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_io.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace kanafix::platform {
namespace {

constexpr DWORD kCopyBuffer = DWORD{1} << 20;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The C library's error number for a system error, as the callers show it.
int ErrorNumber(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

// Attributes of `path` itself (a reparse point is not followed);
// INVALID_FILE_ATTRIBUTES when it does not exist or cannot be asked.
DWORD AttributesOf(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str());
}

// Makes every missing folder of `folder`; an existing part must be a folder
// that is not a reparse point.
bool MakeFolders(const std::string& folder, int& error) {
    std::size_t at = folder.size() >= 3 && folder[1] == ':' ? 3 : 0;  // past "C:\"
    for (;;) {
        at = folder.find_first_of("\\/", at);
        const std::string part = at == std::string::npos ? folder : folder.substr(0, at);
        const std::optional<std::wstring> wide = win32::ApiPath(part);
        if (!wide) {
            error = EINVAL;
            return false;
        }
        if (!part.empty() && !::CreateDirectoryW(wide->c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            error = ErrorNumber(::GetLastError());
            return false;
        }
        const DWORD attributes = part.empty() ? FILE_ATTRIBUTE_DIRECTORY : AttributesOf(*wide);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            error = ErrorNumber(::GetLastError());
            return false;
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            error = ENOTDIR;
            return false;
        }
        if (at == std::string::npos) {
            return true;
        }
        ++at;
    }
}

bool CopyBytes(HANDLE from, HANDLE to, uint64_t size) {
    std::vector<uint8_t> buffer(static_cast<std::size_t>(size < kCopyBuffer ? size : kCopyBuffer));
    uint64_t copied = 0;
    while (copied < size) {
        const DWORD want = static_cast<DWORD>(size - copied < kCopyBuffer ? size - copied : kCopyBuffer);
        DWORD got = 0;
        if (!::ReadFile(from, buffer.data(), want, &got, nullptr) || got != want) {
            return false;
        }
        DWORD written = 0;
        if (!::WriteFile(to, buffer.data(), got, &written, nullptr) || written != got) {
            return false;
        }
        copied += got;
    }
    return true;
}

}  // namespace

FileStatus Win32Platform::CopyFileExactly(const std::string& source, const std::string& destination,
                                          bool createFolders, int& error) {
    error = 0;
    const std::optional<std::wstring> sourcePath = win32::ApiPath(source);
    const std::optional<std::wstring> destinationPath = win32::ApiPath(destination);
    const std::string name = FileNameOf(destination);
    if (!sourcePath || !destinationPath || name.empty()) {
        error = EINVAL;
        return FileStatus::OpenFailed;
    }
    win32::UniqueHandle from(::CreateFileW(sourcePath->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!from.Valid() || !::GetFileInformationByHandle(from.Get(), &info)) {
        error = ErrorNumber(::GetLastError());
        return FileStatus::OpenFailed;
    }
    if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        error = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : ELOOP;
        return FileStatus::OpenFailed;
    }

    const std::string folder = FolderOf(destination);
    if (createFolders && !MakeFolders(folder, error)) {
        return FileStatus::OpenFailed;
    }
    const DWORD existing = AttributesOf(*destinationPath);
    if (existing != INVALID_FILE_ATTRIBUTES) {
        if ((existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
            error = (existing & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : ELOOP;
            return FileStatus::OpenFailed;
        }
        if ((existing & FILE_ATTRIBUTE_READONLY) != 0) {
            // A read-only file in the way is not replaced behind its owner's back.
            error = EACCES;
            return FileStatus::OpenFailed;
        }
    } else if (!createFolders || ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        error = ErrorNumber(::GetLastError());
        return FileStatus::OpenFailed;
    }

    std::wstring sibling;
    win32::UniqueHandle to;
    for (int attempt = 0; attempt < 16 && !to.Valid(); ++attempt) {
        const std::optional<std::wstring> candidate = win32::ApiPath(JoinPath(folder, ".kanafix-" + win32::RandomHexName() + ".tmp"));
        if (!candidate) {
            break;
        }
        sibling = *candidate;
        to = win32::UniqueHandle(::CreateFileW(sibling.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!to.Valid() && ::GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (!to.Valid()) {
        error = ErrorNumber(::GetLastError());
        return FileStatus::OpenFailed;
    }
    const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    bool ok = CopyBytes(from.Get(), to.Get(), size) && ::FlushFileBuffers(to.Get()) &&
              ::SetFileTime(to.Get(), &info.ftCreationTime, &info.ftLastAccessTime, &info.ftLastWriteTime);
    if (!ok) {
        error = ErrorNumber(::GetLastError());
    }
    ok = to.Close() && ok;
    // The attributes last: a read-only copy could not have been written.
    const DWORD attributes = info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (ok && !::MoveFileExW(sibling.c_str(), destinationPath->c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = ErrorNumber(::GetLastError());
        ok = false;
    }
    if (!ok) {
        ::DeleteFileW(sibling.c_str());
        error = error != 0 ? error : EIO;
        return FileStatus::WriteFailed;
    }
    if (attributes != 0) {
        ::SetFileAttributesW(destinationPath->c_str(), attributes);
    }
    return FileStatus::Ok;
}

}  // namespace kanafix::platform
