// Putting a revised font in place of the installed one on Windows:
//
//   1. the installed font is opened without following a reparse point and
//      checked: a regular file, the one the search read, reached under the
//      path found, not read-only;
//   2. the new file is created in the font's folder under a name of 64
//      random bits (CREATE_NEW: a planted name is never opened), marked for
//      deletion when its handle closes until it is finished, so that a
//      process killed before leaves nothing; it goes again on every failure;
//   3. the bytes are written, flushed and read back into the caller's check;
//   4. it gets the three fixed times;
//   5. ReplaceFileW puts it in place of the font, keeping the font's
//      attributes and security; the system keeps the old creation time, so
//      the times are set again through a handle of the replaced font, opened
//      without following a reparse point and checked to be the new file.
//      ReplaceFileW refuses paths past the classic length limit even in the
//      "\\?\" form: there the new file gets the font's attributes and
//      access list itself and is renamed over the font through its own
//      handle, by its name in the held folder.
//
// A font the system holds open (in use by a program, mapped by the font
// service) cannot be replaced now: the finished, verified new file is then
// moved over it when the machine restarts (MoveFileExW with
// MOVEFILE_DELAY_UNTIL_REBOOT), and the install says so (ReplacedAtRestart).
// The new file already carries the fixed times, which the move keeps. Until
// the restart, the queued move and the new file beside the font tell a later
// search that the font is already taken care of.
#include <algorithm>
#include <vector>

#include "platform/hidden_names.h"
#include "platform/paths.h"
#include "platform/win32/win32_io.h"
#include "platform/win32/win32_open_folder.h"
#include "platform/win32/win32_pending_moves.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

// After the backend's own headers, which take back the macros that would
// rename our members.
#include <aclapi.h>
#include <winternl.h>

namespace kanafix::platform {
namespace {

using win32::Fail;
using win32::UniqueHandle;

// Read-back piece size (a multiple of 4).
constexpr size_t kReadBackPiece = size_t{1} << 20;

// Writes, flushes and reads back into `check` the new file `handle`.
bool WriteFlushAndCheck(HANDLE handle, std::span<const uint8_t> bytes, ReadBackCheck& check,
                        FileFailure& failure) {
    if (!win32::StepMayRun(FileStep::WriteNewFontFile) || !win32::WriteAll(handle, bytes)) {
        return Fail(&failure, FileStep::WriteNewFontFile, ::GetLastError());
    }
    if (!win32::StepMayRun(FileStep::FlushNewFontFile) || !::FlushFileBuffers(handle)) {
        return Fail(&failure, FileStep::FlushNewFontFile, ::GetLastError());
    }
    if (!RunFileStepHook(FileStep::ReadBackNewFontFile)) {
        return Fail(&failure, FileStep::ReadBackNewFontFile, ERROR_READ_FAULT);
    }
    std::vector<uint8_t> piece(std::min(bytes.size(), kReadBackPiece));
    for (uint64_t done = 0; done < bytes.size();) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), bytes.size() - done));
        if (!win32::ReadAtOffset(handle, done, std::span<uint8_t>(piece.data(), want))) {
            return Fail(&failure, FileStep::ReadBackNewFontFile, ::GetLastError());
        }
        check.Add(std::span<const uint8_t>(piece.data(), want));
        done += want;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size) || static_cast<uint64_t>(size.QuadPart) != bytes.size() ||
        !check.Passed()) {
        return Fail(&failure, FileStep::VerifyNewFontFile, 0);
    }
    return true;
}

bool SetAllTimes(HANDLE handle, const FILETIME& time) {
    return ::SetFileTime(handle, &time, &time, &time) != 0;
}

// Errors of a replace that say the font is open in some process (or mapped
// into one), rather than that it may not be replaced at all.
bool HeldOpenByTheSystem(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_USER_MAPPED_FILE || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// True when `target` is open somewhere in a way that keeps it from being
// replaced now. (Asked before the replace: a replace that fails this way can
// leave files of its own behind on some systems.)
bool IsHeldOpen(const std::wstring& target) {
    UniqueHandle probe(::CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return !probe.Valid() && HeldOpenByTheSystem(::GetLastError());
}

// A virus scanner, the search indexer or the font cache service holds a
// font for a moment now and then. A font found held open is asked again
// after 50, 100, 200 and 400 ms (three quarters of a second in all) before
// it is taken as in use and queued for the restart.
constexpr DWORD kHeldOpenRetryDelays[] = {50, 100, 200, 400};

// True when `target` is still held open after the retries.
bool StaysHeldOpen(const std::wstring& target) {
    if (!IsHeldOpen(target)) {
        return false;
    }
    for (const DWORD delay : kHeldOpenRetryDelays) {
        ::Sleep(delay);
        if (!IsHeldOpen(target)) {
            return false;
        }
    }
    return true;
}

// Moves the finished `sibling` over `target` when the machine restarts.
bool ReplaceAtRestart(const std::wstring& sibling, const std::wstring& target) {
    return ::MoveFileExW(sibling.c_str(), target.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) !=
           0;
}

// True for a path the API takes only in its "\\?\" form.
bool IsLongForm(const std::wstring& apiPath) {
    return apiPath.starts_with(L"\\\\?\\");
}

// Gives the new file `sibling` what ReplaceFileW would carry over from
// `font`: its attributes and its access list (kept protected or inheriting
// as the font's is). A font whose access list cannot be read leaves the new
// file with what the folder gives it.
bool TakeOverAttributesAndSecurity(HANDLE font, HANDLE sibling) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(font, &info)) {
        return false;
    }
    FILE_BASIC_INFO basic{};  // zero times: left as they are
    basic.FileAttributes = info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (basic.FileAttributes == 0) {
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    if (!::SetFileInformationByHandle(sibling, FileBasicInfo, &basic, sizeof basic)) {
        return false;
    }
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(font, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                          &descriptor) != ERROR_SUCCESS) {
        return true;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    bool copied = true;
    if (dacl != nullptr && ::GetSecurityDescriptorControl(descriptor, &control, &revision)) {
        const SECURITY_INFORMATION which =
            DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                             : UNPROTECTED_DACL_SECURITY_INFORMATION);
        copied = ::SetSecurityInfo(sibling, SE_FILE_OBJECT, which, nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
    }
    ::LocalFree(descriptor);
    return copied;
}

// Renames the open new file `sibling` to `name` in the folder `folder`,
// replacing the font there. The name is taken relative to the held folder,
// so no path is resolved again, and its length does not matter. (Asked of
// the kernel itself: the documented wrapper turns the relative name into a
// path from the current folder on some systems.)
bool RenameOver(HANDLE sibling, HANDLE folder, const std::wstring& name) {
    const size_t bytes = offsetof(FILE_RENAME_INFO, FileName) + (name.size() + 1) * sizeof(wchar_t);
    std::vector<uint8_t> buffer(std::max(bytes, sizeof(FILE_RENAME_INFO)), 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = folder;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), info->FileName);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = ::NtSetInformationFile(sibling, &io, info, static_cast<ULONG>(buffer.size()),
                                                   FileRenameInformation);
    if (status < 0) {
        ::SetLastError(::RtlNtStatusToDosError(status));
        return false;
    }
    return true;
}

}  // namespace

FileStatus Win32OpenFolder::InstallFile(const std::string& name, std::span<const uint8_t> bytes, FileTime time,
                                        FileIdentity expected, ReadBackCheck& check, FileFailure& failure) {
    return Install(name, bytes, win32::ToFiletime(time), expected, check, failure);
}

// A kept copy put back: its modification time, to the 100 ns the system
// keeps, on all three times (the system keeps no owner and mode).
FileStatus Win32OpenFolder::InstallFileAs(const std::string& name, std::span<const uint8_t> bytes,
                                          const FileAttributes& attributes, FileIdentity expected,
                                          ReadBackCheck& check, FileFailure& failure) {
    return Install(name, bytes, win32::ToFiletime(attributes.modification, attributes.modificationNanoseconds),
                   expected, check, failure);
}

FileStatus Win32OpenFolder::Install(const std::string& name, std::span<const uint8_t> bytes, const FILETIME& time,
                                    FileIdentity expected, ReadBackCheck& check, FileFailure& failure) {
    failure = {};
    constexpr FileStep kOpen = FileStep::OpenFontFile;
    constexpr FileStep kReplace = FileStep::ReplaceFontFile;
    if (!RunFileStepHook(FileStep::OpenFontFile)) {
        Fail(&failure, kOpen, ERROR_OPEN_FAILED);
        return FileStatus::OpenFailed;
    }
    std::optional<std::wstring> target = win32::ApiPath(path_ + name);
    std::optional<FileIdentity> identity;
    {
        UniqueHandle font = OpenFileIn(name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       kOpen, &failure);
        if (!font.Valid() || !target) {
            if (!failure.Failed()) {
                Fail(&failure, kOpen, ERROR_INVALID_NAME);
            }
            return FileStatus::OpenFailed;
        }
        identity = win32::IdentityOf(font.Get());
        if (!identity || (expected.Known() && *identity != expected)) {
            Fail(&failure, kOpen, 0);
            failure.ownReason = FileReason::FontReplacedSinceRead;
            return FileStatus::OpenFailed;
        }
        // The system would refuse the replace only at its end; a move at the
        // next restart would not refuse it at all on every system.
        BY_HANDLE_FILE_INFORMATION info{};
        if (!::GetFileInformationByHandle(font.Get(), &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            Fail(&failure, kReplace, ERROR_ACCESS_DENIED);
            failure.ownReason = FileReason::FontReadOnly;
            return FileStatus::OpenFailed;
        }
    }

    std::wstring sibling;
    UniqueHandle handle = RunFileStepHook(FileStep::CreateNewFontFile) ? win32::CreateSibling(path_, 0, sibling, &failure) : UniqueHandle();
    if (!handle.Valid()) {
        if (!failure.Failed()) {
            Fail(&failure, FileStep::CreateNewFontFile, ERROR_WRITE_FAULT);
        }
        return FileStatus::OpenFailed;
    }
    win32::RemoveOnExit removeSibling(sibling, handle);
    // The replace carries the font's attributes and security over to the
    // new file: nothing to copy here (the step stays for its test hook).
    if (!RunFileStepHook(FileStep::SetNewFontOwner)) {
        Fail(&failure, FileStep::SetNewFontOwner, ERROR_WRITE_FAULT);
        return FileStatus::WriteFailed;
    }
    if (!WriteFlushAndCheck(handle.Get(), bytes, check, failure)) {
        return FileStatus::WriteFailed;
    }
    if (!win32::StepMayRun(FileStep::SetNewFontTimes) || !SetAllTimes(handle.Get(), time)) {
        Fail(&failure, FileStep::SetNewFontTimes, ::GetLastError());
        return FileStatus::WriteFailed;
    }
    if (!RunFileStepHook(FileStep::ReplaceFontFile)) {
        Fail(&failure, kReplace, ERROR_WRITE_FAULT);
        return FileStatus::WriteFailed;
    }
    const std::optional<FileIdentity> newIdentity = win32::IdentityOf(handle.Get());
    if (!newIdentity || !win32::KeepWhenClosed(handle.Get())) {
        Fail(&failure, kReplace, ::GetLastError());
        return FileStatus::WriteFailed;
    }
    DWORD error = ERROR_SHARING_VIOLATION;
    bool replaced = false;
    if (IsLongForm(*target)) {
        if (!StaysHeldOpen(*target)) {
            UniqueHandle font = OpenFileIn(name, READ_CONTROL | FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kReplace, &failure);
            if (!font.Valid() || win32::IdentityOf(font.Get()) != identity ||
                !TakeOverAttributesAndSecurity(font.Get(), handle.Get())) {
                if (!failure.Failed()) {
                    Fail(&failure, kReplace, ::GetLastError());
                }
                return FileStatus::WriteFailed;
            }
            font.Close();
            const std::optional<std::wstring> wideName = win32::Widen(name);
            replaced = wideName && RenameOver(handle.Get(), handle_.Get(), *wideName);
            error = replaced ? 0 : ::GetLastError();
            if (!replaced && IsHeldOpen(*target)) {
                error = ERROR_SHARING_VIOLATION;
            }
        }
        // Once renamed, the new file is the font whatever the close says.
        if (!handle.Close() && !replaced) {
            Fail(&failure, kReplace, ::GetLastError());
            return FileStatus::WriteFailed;
        }
    } else {
        if (!handle.Close()) {
            Fail(&failure, kReplace, ::GetLastError());
            return FileStatus::WriteFailed;
        }
        if (!StaysHeldOpen(*target)) {
            replaced = ::ReplaceFileW(target->c_str(), sibling.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr,
                                      nullptr) != 0;
            error = replaced ? 0 : ::GetLastError();
            if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
                // The font's name is free now and the new file still whole: it
                // takes the name at once, or at the restart.
                replaced = ::MoveFileExW(sibling.c_str(), target->c_str(),
                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
                error = replaced ? 0 : ERROR_UNABLE_TO_REMOVE_REPLACED;
            } else if (!replaced && IsHeldOpen(*target)) {
                error = ERROR_SHARING_VIOLATION;  // opened since, and refused as "access denied"
            }
        }
    }
    if (!replaced) {
        if (HeldOpenByTheSystem(error) && ReplaceAtRestart(sibling, *target)) {
            removeSibling.Release();  // it becomes the font at the restart
            return FileStatus::ReplacedAtRestart;
        }
        Fail(&failure, kReplace, error);
        return FileStatus::WriteFailed;
    }
    removeSibling.Release();  // it is the font now
    (void)RunFileStepHook(FileStep::FlushFontFolder);

    // The replace kept the old font's creation time: the fixed one goes on
    // again, through a handle of the font that is the new file. The font is
    // in place whatever happens here.
    UniqueHandle font = win32::OpenNoFollow(path_ + name, FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (font.Valid() && win32::IsRegularFile(font.Get()) && win32::IdentityOf(font.Get()) == newIdentity) {
        SetAllTimes(font.Get(), time);
    }
    return FileStatus::Ok;
}

FileStatus Win32Files::WriteUnnamedTemporaryFile(const std::string& folder, std::span<const uint8_t> bytes,
                                                    ReadBackCheck& check, FileFailure& failure) {
    failure = {};
    std::wstring path;
    // Deleted by the system when closed, whatever happens to this process.
    UniqueHandle handle = win32::CreateSibling(WithTrailingSeparator(folder), FILE_FLAG_DELETE_ON_CLOSE, path,
                                               &failure, FileStep::OpenTemporaryFolder);
    if (!handle.Valid()) {
        return FileStatus::OpenFailed;
    }
    return WriteFlushAndCheck(handle.Get(), bytes, check, failure) ? FileStatus::Ok : FileStatus::WriteFailed;
}

}  // namespace kanafix::platform

namespace kanafix::platform {

bool Win32OpenFolder::ReplacementAwaitsRestart(const std::string& name) {
    const std::string font = path_ + name;
    for (const win32::PendingMove& move : win32::PendingMoves()) {
        if (move.destination.empty() || !win32::SamePathText(move.destination, font) ||
            !win32::SamePathText(FolderOf(move.source), path_) ||
            !IsRandomHiddenName(FileNameOf(move.source))) {
            continue;
        }
        // Still there, in this folder, as a plain file: a move whose file is
        // gone does nothing at the restart.
        UniqueHandle waiting = OpenFileIn(FileNameOf(move.source), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          FileStep::OpenWaitingFontFile, nullptr);
        if (waiting.Valid()) {
            return true;
        }
    }
    return false;
}

}  // namespace kanafix::platform
