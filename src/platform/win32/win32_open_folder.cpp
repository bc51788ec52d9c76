// Folders held open by handle on Windows, with the install of a new file in
// one step. A folder is checked component by component not to be a reparse
// point, and held open without delete sharing, so it cannot be renamed or
// replaced while the work inside it goes on. The new file is a sibling with
// an unpredictable name, written, flushed, read back, given its times, and
// put in place by ReplaceFileW; a failure removes it.
#include <algorithm>
#include <new>
#include <vector>

#include "platform/win32/win32_files.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace kanafix::platform {
namespace {

using win32::UniqueHandle;

constexpr size_t kReadBackPiece = size_t{1} << 20;

std::string SystemReason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? win32::Narrow(std::wstring_view(text, length)) : std::string();
    if (text != nullptr) {
        ::LocalFree(text);
    }
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
        reason.pop_back();
    }
    return reason;
}

bool Fail(FileFailure* failure, const char* step, DWORD error) {
    if (failure != nullptr) {
        failure->step = step;
        failure->reason = error != 0 ? SystemReason(error) : std::string();
    }
    return false;
}

bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

bool IsRegularFile(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                                     FILE_ATTRIBUTE_DEVICE)) == 0 &&
           ::GetFileType(handle) == FILE_TYPE_DISK;
}

bool ReadAtOffset(HANDLE handle, uint64_t offset, std::span<uint8_t> out) {
    while (!out.empty()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(out.size(), 1u << 24));
        DWORD read = 0;
        if (!::ReadFile(handle, out.data(), chunk, &read, &at) || read == 0) {
            return false;
        }
        out = out.subspan(read);
        offset += read;
    }
    return true;
}

bool WriteAll(HANDLE handle, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 24));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

// Writes, flushes and reads back into `check` the new file `handle`.
bool WriteFlushAndCheck(HANDLE handle, std::span<const uint8_t> bytes, ReadBackCheck& check,
                        FileFailure& failure) {
    if (!RunFileStepHook("write") || !WriteAll(handle, bytes)) {
        return Fail(&failure, "write the new font file", ::GetLastError());
    }
    if (!RunFileStepHook("flush") || !::FlushFileBuffers(handle)) {
        return Fail(&failure, "flush the new font file", ::GetLastError());
    }
    if (!RunFileStepHook("read back")) {
        return Fail(&failure, "read back the new font file", ERROR_READ_FAULT);
    }
    std::vector<uint8_t> piece(std::min(bytes.size(), kReadBackPiece));
    for (uint64_t done = 0; done < bytes.size();) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), bytes.size() - done));
        if (!ReadAtOffset(handle, done, std::span<uint8_t>(piece.data(), want))) {
            return Fail(&failure, "read back the new font file", ::GetLastError());
        }
        check.Add(std::span<const uint8_t>(piece.data(), want));
        done += want;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size) || static_cast<uint64_t>(size.QuadPart) != bytes.size() ||
        !check.Passed()) {
        return Fail(&failure, "verify the new font file", 0);
    }
    return true;
}

// A new file with an unpredictable name in `folder`.
UniqueHandle CreateSibling(const std::string& folder, DWORD flags, std::wstring& path, FileFailure& failure) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::optional<std::wstring> name = win32::ApiPath(folder + ".kanafix-" + win32::RandomHexName() + ".tmp");
        if (!name) {
            break;
        }
        UniqueHandle handle(::CreateFileW(name->c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL | flags, nullptr));
        if (handle.Valid()) {
            path = *name;
            return handle;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    Fail(&failure, "create the new font file", ::GetLastError());
    return UniqueHandle();
}

class Win32ReadableFile : public ReadableFile {
public:
    Win32ReadableFile(UniqueHandle handle, uint64_t size, FileIdentity identity)
        : handle_(std::move(handle)), size_(size), identity_(identity) {}
    uint64_t Size() const override { return size_; }
    FileIdentity Identity() const override { return identity_; }
    bool ReadAt(uint64_t offset, std::span<uint8_t> out) override {
        return offset <= size_ && out.size() <= size_ - offset && ReadAtOffset(handle_.Get(), offset, out);
    }

private:
    UniqueHandle handle_;
    uint64_t size_;
    FileIdentity identity_;
};

class Win32OpenFolder : public OpenFolder {
public:
    Win32OpenFolder(UniqueHandle handle, std::string path, FileIdentity identity)
        : handle_(std::move(handle)), path_(WithTrailingSeparator(std::move(path))), identity_(identity) {}

    const std::string& Path() const override { return path_; }
    FileIdentity Identity() const override { return identity_; }

    std::unique_ptr<FolderListing> List() override { return Win32Platform().ListFolder(path_); }

    std::unique_ptr<OpenFolder> OpenSubfolder(const std::string& name) override {
        if (!IsPlainName(name)) {
            return nullptr;
        }
        return OpenHeld(path_ + name, nullptr);
    }

    FileStatus OpenFile(const std::string& name, std::unique_ptr<ReadableFile>& file,
                        FileFailure* failure) override {
        file.reset();
        if (!IsPlainName(name)) {
            Fail(failure, "open the font file", ERROR_INVALID_NAME);
            return FileStatus::OpenFailed;
        }
        UniqueHandle handle = win32::OpenNoFollow(path_ + name, GENERIC_READ, FILE_SHARE_READ);
        if (!handle.Valid()) {
            Fail(failure, "open the font file", ::GetLastError());
            return FileStatus::OpenFailed;
        }
        LARGE_INTEGER size{};
        std::optional<FileIdentity> identity = win32::IdentityOf(handle.Get());
        if (!IsRegularFile(handle.Get()) || !::GetFileSizeEx(handle.Get(), &size) || size.QuadPart < 0 ||
            !identity) {
            Fail(failure, "open the font file", ERROR_INVALID_PARAMETER);
            return FileStatus::OpenFailed;
        }
        file = std::make_unique<Win32ReadableFile>(std::move(handle), static_cast<uint64_t>(size.QuadPart),
                                                   *identity);
        return FileStatus::Ok;
    }

    FileStatus InstallFile(const std::string& name, std::span<const uint8_t> bytes, FileTime time,
                           FileIdentity expected, ReadBackCheck& check, FileFailure& failure) override {
        failure = {};
        std::optional<std::wstring> target = win32::ApiPath(path_ + name);
        if (!IsPlainName(name) || !target || !RunFileStepHook("open")) {
            Fail(&failure, "open the font file", ERROR_INVALID_NAME);
            return FileStatus::OpenFailed;
        }
        {
            UniqueHandle existing = win32::OpenNoFollow(path_ + name, FILE_READ_ATTRIBUTES,
                                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
            std::optional<FileIdentity> identity =
                existing.Valid() ? win32::IdentityOf(existing.Get()) : std::nullopt;
            if (!existing.Valid() || !IsRegularFile(existing.Get()) || !identity ||
                (expected.Known() && *identity != expected)) {
                Fail(&failure, "open the font file", existing.Valid() ? ERROR_FILE_INVALID : ::GetLastError());
                return FileStatus::OpenFailed;
            }
        }
        std::wstring sibling;
        UniqueHandle handle = RunFileStepHook("create") ? CreateSibling(path_, 0, sibling, failure) : UniqueHandle();
        if (!handle.Valid()) {
            if (!failure.Failed()) {
                Fail(&failure, "create the new font file", ERROR_WRITE_FAULT);
            }
            return FileStatus::OpenFailed;
        }
        const FILETIME fileTime = win32::ToFiletime(time);
        bool ok = RunFileStepHook("owner") || Fail(&failure, "give the new font file the font's owner and mode",
                                                   ERROR_WRITE_FAULT);
        ok = ok && WriteFlushAndCheck(handle.Get(), bytes, check, failure);
        ok = ok && ((RunFileStepHook("times") && ::SetFileTime(handle.Get(), &fileTime, &fileTime, &fileTime)) ||
                    Fail(&failure, "set the new font file's times", ::GetLastError()));
        ok = handle.Close() && ok;
        ok = ok && ((RunFileStepHook("rename") &&
                     ::ReplaceFileW(target->c_str(), sibling.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr,
                                    nullptr)) ||
                    Fail(&failure, "replace the font file", ::GetLastError()));
        if (!ok) {
            ::DeleteFileW(sibling.c_str());
            return FileStatus::WriteFailed;
        }
        (void)RunFileStepHook("flush folder");
        return FileStatus::Ok;
    }

    // Opens the folder `path` (no reparse point) and holds it so that it
    // cannot be renamed or deleted while held.
    static std::unique_ptr<OpenFolder> OpenHeld(const std::string& path, FileFailure* failure) {
        UniqueHandle handle = win32::OpenNoFollow(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!handle.Valid() || !::GetFileInformationByHandle(handle.Get(), &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            Fail(failure, "open the font's folder", handle.Valid() ? ERROR_DIRECTORY : ::GetLastError());
            return nullptr;
        }
        const FileIdentity identity{info.dwVolumeSerialNumber,
                                    (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
        return std::make_unique<Win32OpenFolder>(std::move(handle), path, identity);
    }

private:
    UniqueHandle handle_;
    std::string path_;
    FileIdentity identity_;
};

}  // namespace

std::unique_ptr<OpenFolder> Win32Platform::OpenFolderNoLinks(const std::string& folder, FileFailure* failure) {
    // Every folder above must be a real folder, not a junction or a link;
    // each is held while the next is looked at.
    std::vector<std::unique_ptr<OpenFolder>> held;
    std::string prefix;
    size_t start = 0;
    if (folder.size() >= 2 && folder[1] == ':') {
        prefix = folder.substr(0, 2) + "\\";
        start = 2;
    } else {
        Fail(failure, "open the font's folder", ERROR_BAD_PATHNAME);
        return nullptr;
    }
    held.push_back(Win32OpenFolder::OpenHeld(prefix, failure));
    while (held.back() && start < folder.size()) {
        const size_t end = std::min(folder.find_first_of("\\/", start), folder.size());
        const std::string component = folder.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        if (component == "..") {
            Fail(failure, "open the font's folder", ERROR_BAD_PATHNAME);
            return nullptr;
        }
        prefix += component + "\\";
        held.push_back(Win32OpenFolder::OpenHeld(prefix, failure));
    }
    return std::move(held.back());
}

std::optional<std::string> Win32Platform::ResolvePath(const std::string& path) {
    std::optional<std::wstring> wide = win32::ApiPath(path);
    if (!wide) {
        return std::nullopt;
    }
    std::vector<wchar_t> buffer(32768);
    const DWORD length = ::GetFullPathNameW(wide->c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0 || length >= buffer.size() || ::GetFileAttributesW(buffer.data()) == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt;
    }
    return win32::PathFromApi(std::wstring_view(buffer.data(), length));
}

FileStatus Win32Platform::WriteUnnamedTemporaryFile(const std::string& folder, std::span<const uint8_t> bytes,
                                                    ReadBackCheck& check, FileFailure& failure) {
    failure = {};
    std::wstring path;
    // Deleted by the system when closed, whatever happens to this process.
    UniqueHandle handle = CreateSibling(WithTrailingSeparator(folder), FILE_FLAG_DELETE_ON_CLOSE, path, failure);
    if (!handle.Valid()) {
        failure.step = "open the temporary folder";
        return FileStatus::OpenFailed;
    }
    return WriteFlushAndCheck(handle.Get(), bytes, check, failure) ? FileStatus::Ok : FileStatus::WriteFailed;
}

namespace {

class Win32RunLock : public RunLock {
public:
    explicit Win32RunLock(UniqueHandle mutex) : mutex_(std::move(mutex)) {}

private:
    UniqueHandle mutex_;  // closing the last handle ends the claim
};

}  // namespace

LockStatus ClaimNamedRunLock(const std::string& name, std::unique_ptr<RunLock>& lock, FileFailure& failure) {
    lock.reset();
    failure = {};
    // Mutex names take no backslash after the namespace.
    std::string own = name;
    std::replace_if(own.begin(), own.end(), [](char c) { return c == '\\' || c == '/' || c == ':'; }, '_');
    std::optional<std::wstring> wide = win32::Widen("Global\\" + own);
    if (!wide) {
        Fail(&failure, "take the run lock", ERROR_INVALID_NAME);
        return LockStatus::Unavailable;
    }
    UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, wide->c_str()));
    if (!mutex.Valid()) {
        Fail(&failure, "take the run lock", ::GetLastError());
        return LockStatus::Unavailable;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        failure.step = "take the run lock";
        failure.reason = "another run holds it";
        return LockStatus::HeldElsewhere;
    }
    lock = std::make_unique<Win32RunLock>(std::move(mutex));
    return LockStatus::Claimed;
}

LockStatus Win32Platform::ClaimRunLock(std::unique_ptr<RunLock>& lock, FileFailure& failure) {
    return ClaimNamedRunLock("KanafixRun", lock, failure);
}

}  // namespace kanafix::platform
