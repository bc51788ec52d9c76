/*
 * Wraps the Win32 calls that open, identify, create, read and write files, and turns system error
 * codes into the failures the backend reports. Helpers such as OpenNoFollow and WriteAll leave the
 * cause of a failed call in the thread's last-error value, which the caller passes to Fail at
 * once, before another system call can change it. For a new font, CreateSibling hands out a file
 * marked to vanish on close, WriteAll fills it, ReadAtOffset reads it back, and KeepWhenClosed
 * lifts the mark before the file takes the font's place. Files are matched by volume serial number
 * and index, so a handle opened later can be checked against an earlier one.
 */
#include "platform/win32/win32_io.h"
#include "platform/paths.h"

#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/win32/win32_text.h"

namespace kanafix::platform::win32 {
namespace {

// Largest piece handed to one ReadFile or WriteFile call.
constexpr std::size_t kLargestPiece = std::size_t{1} << 24;

}  // namespace

UniqueHandle OpenNoFollow(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    std::optional<std::wstring> wide = ApiPath(path);
    if (!wide) {
        ::SetLastError(ERROR_INVALID_NAME);
        return UniqueHandle();
    }
    // Backup semantics is what lets CreateFileW open a folder at all. The reparse flag covers only
    // the last component: links in the middle of the path are still followed.
    return UniqueHandle(::CreateFileW(wide->c_str(), access, share, nullptr, disposition,
                                      flags | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr));
}

std::optional<FileIdentity> IdentityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    // The index comes in two 32-bit halves; high 1 and low 2 make 0x100000002. The cast must come
    // before the shift, which would otherwise be done in 32 bits.
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> FolderIdentity(const std::string& folder) {
    UniqueHandle handle = OpenNoFollow(folder, FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    BY_HANDLE_FILE_INFORMATION info{};
    // The order matters: the attributes mean something only once the open and the query have
    // succeeded. A junction carries the directory bit too, so the reparse bit needs its own test.
    if (!handle.Valid() || !::GetFileInformationByHandle(handle.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// A failed query also counts as not regular. The file type test rules out pipes and consoles,
// which the attribute bits need not show.
bool IsRegularFile(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                                     FILE_ATTRIBUTE_DEVICE)) == 0 &&
           ::GetFileType(handle) == FILE_TYPE_DISK;
}

std::optional<std::string> FinalPathOf(HANDLE handle) {
    // The longest path the system has is 32767 characters. A short buffer
    // gets the size it needs back (Windows) or ERROR_MORE_DATA (wine).
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    while (buffer.size() <= 32768) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0 && ::GetLastError() != ERROR_MORE_DATA) {
            return std::nullopt;
        }
        // On success the length leaves out the terminator and so is below the buffer size; a
        // larger value is the size needed.
        if (length != 0 && length < buffer.size()) {
            return PathFromApi(std::wstring_view(buffer.data(), length));
        }
        // Without a stated size the buffer grows fourfold: 261, 1044, 4176, 16704, then 66816,
        // which ends the loop with nullopt.
        buffer.resize(length > buffer.size() ? static_cast<std::size_t>(length) + 1 : buffer.size() * 4);
    }
    return std::nullopt;
}

std::optional<std::string> VolumePathOf(HANDLE handle) {
    // In bytes, as FileNameLength is; the check against it keeps the view below inside the buffer.
    constexpr std::size_t kLongest = 32768 * sizeof(wchar_t);
    std::vector<uint8_t> buffer(sizeof(FILE_NAME_INFO) + kLongest);
    auto* info = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
    if (!::GetFileInformationByHandleEx(handle, FileNameInfo, info, static_cast<DWORD>(buffer.size())) ||
        info->FileNameLength > kLongest) {
        return std::nullopt;
    }
    // The name is not null-terminated, so its length has to come from the byte count: 20 bytes are
    // 10 characters.
    return Narrow(std::wstring_view(info->FileName, info->FileNameLength / sizeof(wchar_t)));
}

// Compares text only: "C:/Fonts/a.ttf" equals "c:\fonts\A.TTF", but "..", short names and links
// are not resolved. Text that cannot be widened equals nothing, not even itself.
bool SamePathText(const std::string& a, const std::string& b) {
    std::optional<std::wstring> wideA = Widen(a);
    std::optional<std::wstring> wideB = Widen(b);
    if (!wideA || !wideB) {
        return false;
    }
    for (std::wstring* text : {&*wideA, &*wideB}) {
        std::replace(text->begin(), text->end(), L'/', L'\\');
    }
    return ::CompareStringOrdinal(wideA->c_str(), static_cast<int>(wideA->size()), wideB->c_str(),
                                  static_cast<int>(wideB->size()), TRUE) == CSTR_EQUAL;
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
    // Sixteen digits and the terminator. Zero padding keeps the length fixed: 255 becomes
    // 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Writes from the handle's current position; 40 MiB go out as 16, 16 and 8 MiB. A call may write
// less than asked, so the span advances by what was written, and a write of nothing fails rather
// than looping forever.
bool WriteAll(HANDLE handle, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min(bytes.size(), kLargestPiece));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

// Fills the whole span or fails; reaching the end of the file early is a failure. The explicit
// offset matters after WriteAll, which leaves the file position behind the last byte.
bool ReadAtOffset(HANDLE handle, uint64_t offset, std::span<uint8_t> out) {
    while (!out.empty()) {
        OVERLAPPED at{};
        // Offset 0x100000010 splits into a low half of 0x10 and a high half of 1.
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min(out.size(), kLargestPiece));
        DWORD read = 0;
        if (!::ReadFile(handle, out.data(), chunk, &read, &at) || read == 0) {
            return false;
        }
        out = out.subspan(read);
        offset += read;
    }
    return true;
}

std::string SystemReason(DWORD error) {
    wchar_t* text = nullptr;
    // The system allocates the text, hence the pointer to a pointer and the LocalFree. Inserts are
    // ignored because no arguments are passed for placeholders in a message.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? Narrow(std::wstring_view(text, length)) : std::string();
    if (text != nullptr) {
        ::LocalFree(text);
    }
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) {
        reason.pop_back();
    }
    if (reason.empty() && error != 0) {
        reason = "system error " + std::to_string(error);
    }
    return reason;
}

// Sets an error when the hook stops a step, so a caller can join this with the real call by || and
// read GetLastError for either.
bool StepMayRun(FileStep step) {
    if (RunFileStepHook(step)) {
        return true;
    }
    ::SetLastError(ERROR_WRITE_FAULT);
    return false;
}

FileError FileErrorOf(DWORD error) {
    // Codes the compiler's headers may not name.
    constexpr DWORD kStoppedOnSymlink = 681;     // ERROR_STOPPED_ON_SYMLINK
    constexpr DWORD kDiskQuotaExceeded = 1295;   // ERROR_DISK_QUOTA_EXCEEDED
    switch (error) {
        case ERROR_SUCCESS:
            return FileError::None;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_DEV_NOT_EXIST:
            return FileError::NotFound;
        // A reparse point (a junction, a symbolic link) that an open which
        // follows none reached, or a path that leads through one.
        case ERROR_CANT_ACCESS_FILE:
        case ERROR_CANT_RESOLVE_FILENAME:
        case kStoppedOnSymlink:
            return FileError::IsLink;
        case ERROR_DIRECTORY:
            return FileError::NotFolder;
        // A font in use lands in the same class as a refused one; code that must tell them apart,
        // as the install does, has to look at the raw error.
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_PRIVILEGE_NOT_HELD:
        case ERROR_NETWORK_ACCESS_DENIED:
            return FileError::AccessDenied;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case kDiskQuotaExceeded:
            return FileError::NoSpace;
        case ERROR_WRITE_PROTECT:
            return FileError::ReadOnly;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE:
        case ERROR_SECTOR_NOT_FOUND:
            return FileError::InputOutput;
        default:
            return FileError::Other;
    }
}

// Returns false in every case, so a bool function can end with "return Fail(...)". Error 0 stands
// for a failure the system did not report: the text stays empty and the class None. ownReason is
// not touched here, so callers set it afterwards.
bool Fail(FileFailure* failure, FileStep step, DWORD error) {
    if (failure != nullptr) {
        failure->step = step;
        failure->reason = error != 0 ? SystemReason(error) : std::string();
        failure->error = FileErrorOf(error);
    }
    return false;
}

// `folder` must end with a separator, since the name is appended directly. `path` is set only on
// success.
UniqueHandle CreateSibling(const std::string& folder, DWORD flags, std::wstring& path, FileFailure* failure,
                           FileStep step) {
    // Each name is 64 random bits: only a broken generator could make all
    // of these taken.
    constexpr int kTries = 16;
    DWORD error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::optional<std::wstring> name = ApiPath(folder + ".kanafix-" + RandomHexName() + ".tmp");
        if (!name) {
            error = ERROR_INVALID_NAME;
            break;
        }
        // Share mode 0 keeps others from opening the file until it is closed. DELETE is needed for
        // the deletion mark and for renaming through the handle, WRITE_DAC for copying the font's
        // access list.
        UniqueHandle handle(::CreateFileW(name->c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL | flags, nullptr));
        if (handle.Valid()) {
            path = std::move(*name);
            // A process killed while the file is written leaves nothing.
            // (Where the system cannot, the callers remove it themselves.)
            if ((flags & FILE_FLAG_DELETE_ON_CLOSE) == 0) {
                FILE_DISPOSITION_INFO disposition{TRUE};
                ::SetFileInformationByHandle(handle.Get(), FileDispositionInfo, &disposition, sizeof disposition);
            }
            return handle;
        }
        error = ::GetLastError();
        // Only a taken name is worth another try; a full disk or a refused folder would fail the
        // same way again.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    Fail(failure, step, error);
    return UniqueHandle();
}

// Must succeed before the handle closes, or the finished file is deleted with it. It cannot undo
// FILE_FLAG_DELETE_ON_CLOSE.
bool KeepWhenClosed(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{FALSE};
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

}  // namespace kanafix::platform::win32

namespace kanafix::platform {

// Accepts one path component only: "a.ttf" passes, "..\a.ttf" and "a.ttf:x" do not, the colon
// marking a drive or a stream. The explicit length 4 keeps the null character in the set, where a
// plain literal would end before it.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("\\/:\0", 4)) == name.npos;
}

}  // namespace kanafix::platform
