// Path-based file services: whole-file reads, exclusive creation, atomic
// replacement, file times. Nothing is opened through a reparse point, and a
// replaced file is replaced in one step by the system (ReplaceFileW), so
// readers see the old or the new bytes and a failure leaves the old file as
// it was.
#include <algorithm>
#include <new>

#include "platform/win32/win32_io.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace kanafix::platform {
namespace {

using win32::UniqueHandle;

// A file or folder that is already missing counts as removed: callers want the name gone, not
// proof that this call did it.
bool RemovePath(const std::wstring& path) {
    return ::DeleteFileW(path.c_str()) != 0 || ::GetLastError() == ERROR_FILE_NOT_FOUND ||
           ::GetLastError() == ERROR_PATH_NOT_FOUND;
}

}  // namespace

// `out` holds the whole file on Ok and is empty on every other status. The type and size are asked
// of the open handle, so they belong to the very file that is read.
FileStatus Win32Files::ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, uint64_t maxSize) {
    out.clear();
    // Others may read while we do, nobody may change or delete the file.
    UniqueHandle handle = win32::OpenNoFollow(path, GENERIC_READ, FILE_SHARE_READ);
    if (!handle.Valid() || !win32::IsRegularFile(handle.Get())) {
        return FileStatus::OpenFailed;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle.Get(), &size) || size.QuadPart < 0) {
        return FileStatus::ReadFailed;
    }
    // Checked before memory is reserved. The limit is inclusive: with `maxSize` 100, a file of 100
    // bytes is read and one of 101 is TooLarge.
    if (static_cast<uint64_t>(size.QuadPart) > maxSize) {
        return FileStatus::TooLarge;
    }
    try {
        out.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        return FileStatus::ReadFailed;
    }
    // A failed read may have filled part of the buffer, so it is emptied again.
    if (!win32::ReadAtOffset(handle.Get(), 0, out)) {
        out.clear();
        return FileStatus::ReadFailed;
    }
    return FileStatus::Ok;
}

// Reads as much of the beginning as fits `out` and reports the full length in `size`. For a file
// of 10 bytes and an `out` of 4, four bytes are read and `size` is 10. For a file shorter than
// `out`, the bytes past `size` are not part of the file.
FileStatus Win32Files::ReadFileStart(const std::string& path, std::span<uint8_t> out, uint64_t maxSize,
                                        uint64_t& size, FileFailure& failure) {
    constexpr FileStep kStep = FileStep::ReadFile;
    failure = {};
    size = 0;
    UniqueHandle handle = win32::OpenNoFollow(path, GENERIC_READ, FILE_SHARE_READ);
    if (!handle.Valid()) {
        win32::Fail(&failure, kStep, ::GetLastError());
        return FileStatus::OpenFailed;
    }
    if (!win32::IsRegularFile(handle.Get())) {
        // A wrong kind of file is our own refusal, not a failed system call, so a fixed code is
        // given.
        win32::Fail(&failure, kStep, ERROR_INVALID_PARAMETER);
        return FileStatus::OpenFailed;
    }
    LARGE_INTEGER length{};
    if (!::GetFileSizeEx(handle.Get(), &length) || length.QuadPart < 0) {
        win32::Fail(&failure, kStep, ::GetLastError());
        return FileStatus::ReadFailed;
    }
    // Set before the limit is checked, so the caller learns the real length with TooLarge as well.
    size = static_cast<uint64_t>(length.QuadPart);
    if (size > maxSize) {
        win32::Fail(&failure, kStep, ERROR_FILE_TOO_LARGE);
        return FileStatus::TooLarge;
    }
    // The minimum is taken in 64 bits; the result is at most `out.size()`, so the cast back to
    // size_t loses nothing.
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(size, out.size()));
    if (!win32::ReadAtOffset(handle.Get(), 0, out.first(wanted))) {
        win32::Fail(&failure, kStep, ::GetLastError());
        return FileStatus::ReadFailed;
    }
    return FileStatus::Ok;
}

// CREATE_NEW makes the test for an existing name and the creation one step, so an existing file is
// never opened or overwritten. The share mode 0 keeps others from opening the file until it is
// closed.
FileStatus Win32Files::CreateNewFile(const std::string& path, std::span<const uint8_t> bytes) {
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
    bool ok = win32::WriteAll(handle.Get(), bytes);
    // Close stands first so that it runs after a failed write too; the handle shares nothing, and
    // deleting the file by path would fail while it is open.
    ok = handle.Close() && ok;
    if (!ok) {
        // The partial file is one this call created, as CREATE_NEW succeeded.
        RemovePath(*wide);
        return FileStatus::WriteFailed;
    }
    return FileStatus::Ok;
}

// A fresh sibling (created exclusively under an unpredictable name) is
// written and flushed, then put in place: over the existing file with
// ReplaceFileW, which keeps its attributes and security, else by a move that
// refuses an existing name. On failure the sibling goes and `path` is as it was.
FileStatus Win32Files::WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
    std::optional<std::wstring> target = win32::ApiPath(path);
    if (!target) {
        return FileStatus::OpenFailed;
    }
    // Looked up once and used twice: to refuse folders and links, and later to choose between
    // replacing and moving. INVALID_FILE_ATTRIBUTES has all bits set, so it must be ruled out
    // before the bit test, or a missing file would pass for a folder.
    const DWORD attributes = ::GetFileAttributesW(target->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return FileStatus::OpenFailed;  // a folder or a link
    }
    std::wstring sibling;
    // Made in the target's own folder, so putting it in place is a rename and not a copy between
    // volumes.
    UniqueHandle handle = win32::CreateSibling(FolderOf(path), 0, sibling, nullptr);
    if (!handle.Valid()) {
        return FileStatus::OpenFailed;
    }
    win32::RemoveOnExit removeSibling(sibling, handle);
    // The short circuit matters: the sibling is only marked to be kept once all bytes are written
    // and flushed.
    bool ok = win32::WriteAll(handle.Get(), bytes) && ::FlushFileBuffers(handle.Get()) != 0 &&
              win32::KeepWhenClosed(handle.Get());
    // Closed even after a failure, and before the sibling is put in place by its path.
    ok = handle.Close() && ok;
    if (ok) {
        // If a file of this name has appeared since the lookup, the move fails, as it does not ask
        // for replacement, and the newcomer stays. ReplaceFileW gets no backup name, so the old
        // content is not kept.
        ok = attributes != INVALID_FILE_ATTRIBUTES
                 ? ::ReplaceFileW(target->c_str(), sibling.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr,
                                  nullptr) != 0
                 : ::MoveFileExW(sibling.c_str(), target->c_str(), MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!ok) {
        return FileStatus::WriteFailed;
    }
    removeSibling.Release();
    return FileStatus::Ok;
}

// Reads the times by path without opening the file; for a link they are the link's own. Both
// outputs are left alone on failure.
bool Win32Files::GetFileTimes(const std::string& path, FileTime& access, FileTime& modification) {
    std::optional<std::wstring> wide = win32::ApiPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!wide || !::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) {
        return false;
    }
    access = win32::FromFiletime(data.ftLastAccessTime);
    modification = win32::FromFiletime(data.ftLastWriteTime);
    return true;
}

// True also when there was no such file, see RemovePath.
bool Win32Files::DeleteFile(const std::string& path) {
    std::optional<std::wstring> wide = win32::ApiPath(path);
    return wide && RemovePath(*wide);
}

// Any entry counts, a folder or a link included. False can also mean that the attributes could not
// be read.
bool Win32Files::FileExists(const std::string& path) {
    std::optional<std::wstring> wide = win32::ApiPath(path);
    return wide && ::GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Classifies by attributes without reading content. `failure` is written only when nullopt is
// returned; Link is returned only without `followLinks`.
std::optional<EntryType> Win32Files::LookAt(const std::string& path, bool followLinks, FileFailure& failure) {
    const std::optional<std::wstring> wide = win32::ApiPath(path);
    if (!wide) {
        win32::Fail(&failure, FileStep::ReadFile, ERROR_INVALID_NAME);
        return std::nullopt;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) {
        win32::Fail(&failure, FileStep::ReadFile, ::GetLastError());
        return std::nullopt;
    }
    DWORD attributes = data.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        if (!followLinks) {
            return EntryType::Link;
        }
        // What the reparse point leads to: opened for its attributes only.
        const UniqueHandle target(::CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        BY_HANDLE_FILE_INFORMATION information{};
        if (!target.Valid() || !::GetFileInformationByHandle(target.Get(), &information)) {
            win32::Fail(&failure, FileStep::ReadFile, ::GetLastError());
            return std::nullopt;
        }
        // From here on the target's attributes stand in for the link's, so a link to a folder is
        // reported as Folder.
        attributes = information.dwFileAttributes;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return EntryType::Folder;
    }
    return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? EntryType::Other : EntryType::File;
}

}  // namespace kanafix::platform
