// Files of our own in a held folder on Windows (the copies the command-line
// tool keeps, and their record) and the folders below it: a new file is
// made under an unpredictable name that the system deletes until it is
// finished, written, flushed, read back and compared, given its times, and
// only then moved over any file of its name. Access lists are left to the
// folder's inheritance.
#include "platform/win32/windows_api.h"

#include <algorithm>
#include <vector>

#include "platform/paths.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_io.h"
#include "platform/win32/win32_open_folder.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace kanafix::platform {
namespace {

using win32::Fail;
using win32::UniqueHandle;

// Caps the read-back buffer at 1 MiB, so comparing a large file does not need a second copy of it
// in memory: 2.5 MiB is checked in pieces of 1, 1 and 0.5 MiB.
constexpr size_t kReadBackPiece = size_t{1} << 20;

// True when the file `handle` holds exactly `bytes`.
bool HoldsExactly(HANDLE handle, std::span<const uint8_t> bytes) {
    // With empty `bytes` the buffer is empty too and the loop does not run; the size check at the
    // end then decides alone.
    std::vector<uint8_t> piece(std::min(bytes.size(), kReadBackPiece));
    for (size_t done = 0; done < bytes.size();) {
        const size_t want = std::min(piece.size(), bytes.size() - done);
        const std::span<uint8_t> read(piece.data(), want);
        if (!win32::ReadAtOffset(handle, done, read) ||
            !std::equal(read.begin(), read.end(), bytes.begin() + static_cast<std::ptrdiff_t>(done))) {
            return false;
        }
        done += want;
    }
    // The loop only proves that the file begins with `bytes`; a file with extra data after them is
    // caught here.
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(handle, &size) && static_cast<uint64_t>(size.QuadPart) == bytes.size();
}

}  // namespace

// Makes the folder if it is not there and opens it through OpenChild either way, so calling this
// again for the same name is no error. The name is appended to `path_` without a separator, so
// `path_` has to end with one.
std::unique_ptr<OpenFolder> Win32OpenFolder::MakeSubfolder(const std::string& name, FileFailure& failure) {
    constexpr FileStep kStep = FileStep::MakeFolder;
    const std::optional<std::wstring> path = IsPlainName(name) ? win32::ApiPath(path_ + name) : std::nullopt;
    if (!path) {
        Fail(&failure, kStep, ERROR_INVALID_NAME);
        return nullptr;
    }
    // ERROR_ALREADY_EXISTS is also the answer when a file has the name; whether it can be used as
    // a folder is left to OpenChild.
    if (!::CreateDirectoryW(path->c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        Fail(&failure, kStep, ::GetLastError());
        return nullptr;
    }
    return OpenChild(name, &failure);
}

// The existing file of this name is not touched before the final move, so a failure in any earlier
// step leaves it as it was. `failure` names the step that stopped the work.
FileStatus Win32OpenFolder::WriteFile(const std::string& name, std::span<const uint8_t> bytes,
                                      const FileAttributes& attributes, FileFailure& failure) {
    // Cleared first because the check after CreateSibling asks `failure` whether an error has been
    // recorded yet.
    failure = {};
    const std::optional<std::wstring> target = IsPlainName(name) ? win32::ApiPath(path_ + name) : std::nullopt;
    if (!target) {
        Fail(&failure, FileStep::CreateNewFile, ERROR_INVALID_NAME);
        return FileStatus::OpenFailed;
    }
    std::wstring sibling;
    UniqueHandle handle = RunFileStepHook(FileStep::CreateNewFile)
                              ? win32::CreateSibling(path_, 0, sibling, &failure, FileStep::CreateNewFile)
                              : UniqueHandle();
    if (!handle.Valid()) {
        // A step hook that refuses gives an invalid handle and records nothing, so a general error
        // is filled in; an error recorded by CreateSibling is kept.
        if (!failure.Failed()) {
            Fail(&failure, FileStep::CreateNewFile, ERROR_WRITE_FAULT);
        }
        return FileStatus::OpenFailed;
    }
    // Covers every early return below. Declared after `handle`, it is destroyed before it.
    win32::RemoveOnExit removeSibling(sibling, handle);
    if (!win32::StepMayRun(FileStep::WriteNewFile) || !win32::WriteAll(handle.Get(), bytes)) {
        Fail(&failure, FileStep::WriteNewFile, ::GetLastError());
        return FileStatus::WriteFailed;
    }
    if (!win32::StepMayRun(FileStep::FlushNewFile) || !::FlushFileBuffers(handle.Get())) {
        Fail(&failure, FileStep::FlushNewFile, ::GetLastError());
        return FileStatus::WriteFailed;
    }
    // A mismatch is no system error, hence the code 0.
    if (!RunFileStepHook(FileStep::VerifyNewFile) || !HoldsExactly(handle.Get(), bytes)) {
        Fail(&failure, FileStep::VerifyNewFile, 0);
        return FileStatus::WriteFailed;
    }
    // The times are set after the last write and the read-back, since both can change them. The
    // creation time is passed as null and stays.
    const FILETIME access = win32::ToFiletime(attributes.access, attributes.accessNanoseconds);
    const FILETIME modification = win32::ToFiletime(attributes.modification, attributes.modificationNanoseconds);
    if (!win32::StepMayRun(FileStep::SetNewFileTimes) || !::SetFileTime(handle.Get(), nullptr, &access, &modification)) {
        Fail(&failure, FileStep::SetNewFileTimes, ::GetLastError());
        return FileStatus::WriteFailed;
    }
    // The order matters: KeepWhenClosed needs the open handle, and the file is closed before it is
    // moved by name.
    if (!RunFileStepHook(FileStep::PutNewFileInPlace) || !win32::KeepWhenClosed(handle.Get()) || !handle.Close()) {
        Fail(&failure, FileStep::PutNewFileInPlace, ERROR_WRITE_FAULT);
        return FileStatus::WriteFailed;
    }
    if (!::MoveFileExW(sibling.c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Fail(&failure, FileStep::PutNewFileInPlace, ::GetLastError());
        return FileStatus::WriteFailed;
    }
    // The sibling now bears the target's name, so there is nothing left for the guard to remove.
    removeSibling.Release();
    return FileStatus::Ok;
}

}  // namespace kanafix::platform
