// File services: whole-file reads, exclusive creation, atomic replacement,
// file times. Nothing is opened through a reparse point, and a replaced file
// is replaced in one step by the system (ReplaceFileW), so readers see the
// old or the new bytes and a failure leaves the old file as it was.
#include "platform/win32/win32_files.h"

#include <bcrypt.h>

#include <cstdio>
#include <functional>
#include <new>

#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace kanafix::platform {
namespace win32 {

UniqueHandle OpenNoFollow(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    std::optional<std::wstring> wide = ApiPath(path);
    if (!wide) {
        return UniqueHandle();
    }
    return UniqueHandle(::CreateFileW(wide->c_str(), access, share, nullptr, disposition,
                                      flags | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr));
}

std::optional<FileIdentity> IdentityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> FolderIdentity(const std::string& folder) {
    UniqueHandle handle = OpenNoFollow(folder, FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (!handle.Valid()) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::string RandomHexName() {
    uint64_t value = 0;
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof value,
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        // No generator: a name that is at least unique to this process and
        // moment; the exclusive create still refuses a planted one.
        LARGE_INTEGER counter{};
        ::QueryPerformanceCounter(&counter);
        value = (static_cast<uint64_t>(::GetCurrentProcessId()) << 40) ^ static_cast<uint64_t>(counter.QuadPart);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace win32

namespace {

using win32::UniqueHandle;

std::string FolderPartOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool IsRegularFile(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                                     FILE_ATTRIBUTE_DEVICE)) == 0 &&
           ::GetFileType(handle) == FILE_TYPE_DISK;
}

bool WriteAll(HANDLE handle, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 24));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

bool ReadExactly(HANDLE handle, std::span<uint8_t> bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 24));
        DWORD read = 0;
        if (!::ReadFile(handle, bytes.data(), chunk, &read, nullptr) || read == 0) {
            return false;
        }
        bytes = bytes.subspan(read);
    }
    return true;
}

bool RemovePath(const std::wstring& path) {
    return ::DeleteFileW(path.c_str()) != 0 || ::GetLastError() == ERROR_FILE_NOT_FOUND ||
           ::GetLastError() == ERROR_PATH_NOT_FOUND;
}

// Writes a fresh sibling of `path` (created exclusively under an
// unpredictable name), flushes it, and puts it in place: over the existing
// file with ReplaceFileW when `replace`, else by a move that refuses an
// existing name. On failure the sibling is removed and `path` is untouched.
FileStatus WriteViaSibling(const std::string& path, const std::function<bool(HANDLE)>& fill, bool replace) {
    const std::string folder = FolderPartOf(path);
    std::optional<std::wstring> target = win32::ApiPath(path);
    if (!target) {
        return FileStatus::OpenFailed;
    }
    std::wstring sibling;
    UniqueHandle handle;
    for (int attempt = 0; attempt < 100 && !handle.Valid(); ++attempt) {
        std::optional<std::wstring> name = win32::ApiPath(folder + ".kanafix-" + win32::RandomHexName() + ".tmp");
        if (!name) {
            return FileStatus::OpenFailed;
        }
        sibling = *name;
        handle = UniqueHandle(::CreateFileW(sibling.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!handle.Valid() && ::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            return FileStatus::OpenFailed;
        }
    }
    if (!handle.Valid()) {
        return FileStatus::OpenFailed;
    }
    bool ok = fill(handle.Get()) && ::FlushFileBuffers(handle.Get()) != 0;
    ok = handle.Close() && ok;
    if (ok) {
        ok = replace ? ::ReplaceFileW(target->c_str(), sibling.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr,
                                      nullptr) != 0
                     : ::MoveFileExW(sibling.c_str(), target->c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!ok) {
        RemovePath(sibling);
        return FileStatus::WriteFailed;
    }
    return FileStatus::Ok;
}

}  // namespace

FileStatus Win32Platform::ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, uint64_t maxSize) {
    out.clear();
    // Others may read while we do, nobody may change or delete the file.
    UniqueHandle handle = win32::OpenNoFollow(path, GENERIC_READ, FILE_SHARE_READ);
    if (!handle.Valid() || !IsRegularFile(handle.Get())) {
        return FileStatus::OpenFailed;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle.Get(), &size) || size.QuadPart < 0) {
        return FileStatus::ReadFailed;
    }
    if (static_cast<uint64_t>(size.QuadPart) > maxSize) {
        return FileStatus::TooLarge;
    }
    try {
        out.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return FileStatus::ReadFailed;
    }
    if (!ReadExactly(handle.Get(), out)) {
        out.clear();
        return FileStatus::ReadFailed;
    }
    return FileStatus::Ok;
}

FileStatus Win32Platform::CreateNewFile(const std::string& path, std::span<const uint8_t> bytes) {
    std::optional<std::wstring> wide = win32::ApiPath(path);
    if (!wide) {
        return FileStatus::OpenFailed;
    }
    UniqueHandle handle(::CreateFileW(wide->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.Valid()) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? FileStatus::Exists
                                                                           : FileStatus::OpenFailed;
    }
    bool ok = WriteAll(handle.Get(), bytes);
    ok = handle.Close() && ok;
    if (!ok) {
        RemovePath(*wide);
        return FileStatus::WriteFailed;
    }
    return FileStatus::Ok;
}

FileStatus Win32Platform::WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
    std::optional<std::wstring> wide = win32::ApiPath(path);
    if (!wide) {
        return FileStatus::OpenFailed;
    }
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return FileStatus::OpenFailed;  // a folder or a link
    }
    return WriteViaSibling(path, [&](HANDLE handle) { return WriteAll(handle, bytes); },
                           attributes != INVALID_FILE_ATTRIBUTES);
}

bool Win32Platform::GetFileTimes(const std::string& path, FileTime& access, FileTime& modification) {
    std::optional<std::wstring> wide = win32::ApiPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!wide || !::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) {
        return false;
    }
    access = win32::FromFiletime(data.ftLastAccessTime);
    modification = win32::FromFiletime(data.ftLastWriteTime);
    return true;
}

bool Win32Platform::DeleteFile(const std::string& path) {
    std::optional<std::wstring> wide = win32::ApiPath(path);
    return wide && RemovePath(*wide);
}

bool Win32Platform::FileExists(const std::string& path) {
    std::optional<std::wstring> wide = win32::ApiPath(path);
    return wide && ::GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace kanafix::platform
