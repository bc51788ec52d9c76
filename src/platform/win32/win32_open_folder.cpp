// Folders held open by handle on Windows. A folder is checked component by
// component not to be a reparse point, and held open without delete
// sharing, so it cannot be renamed or replaced while the work inside it goes
// on. Files in it are opened without following a reparse point and must be
// reached by the system under their path in the held folder.
#include "platform/paths.h"
#include "platform/win32/win32_open_folder.h"

#include <algorithm>
#include <vector>

#include <winioctl.h>

#include "platform/win32/win32_io.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace kanafix::platform {
namespace {

using win32::Fail;
using win32::UniqueHandle;

// A name that stays inside its folder: one component, not "." or "..", no
// drive or stream.
class Win32ReadableFile : public ReadableFile {
public:
    Win32ReadableFile(UniqueHandle handle, uint64_t size, FileIdentity identity, FileAttributes attributes)
        : handle_(std::move(handle)), size_(size), identity_(identity), attributes_(attributes) {}
    uint64_t Size() const override { return size_; }
    FileIdentity Identity() const override { return identity_; }
    // The times only: rights are in the file's access list.
    FileAttributes Attributes() const override { return attributes_; }
    bool ReadAt(uint64_t offset, std::span<uint8_t> out) override {
        return offset <= size_ && out.size() <= size_ - offset && win32::ReadAtOffset(handle_.Get(), offset, out);
    }
    // A file marked sparse has a hole unless one allocated range covers it.
    bool HasHoles() override {
        FILE_ATTRIBUTE_TAG_INFO tags{};
        if (size_ == 0 ||
            !GetFileInformationByHandleEx(handle_.Get(), FileAttributeTagInfo, &tags, sizeof tags) ||
            (tags.FileAttributes & FILE_ATTRIBUTE_SPARSE_FILE) == 0) {
            return false;
        }
        FILE_ALLOCATED_RANGE_BUFFER query{};
        query.Length.QuadPart = static_cast<LONGLONG>(size_);
        FILE_ALLOCATED_RANGE_BUFFER range{};
        DWORD returned = 0;
        if (!DeviceIoControl(handle_.Get(), FSCTL_QUERY_ALLOCATED_RANGES, &query, sizeof query, &range,
                             sizeof range, &returned, nullptr)) {
            return GetLastError() == ERROR_MORE_DATA;  // more than one range: a hole between them
        }
        return returned < sizeof range || range.FileOffset.QuadPart > 0 ||
               static_cast<uint64_t>(range.Length.QuadPart) < size_;
    }

private:
    UniqueHandle handle_;
    uint64_t size_;
    FileIdentity identity_;
    FileAttributes attributes_;
};

}  // namespace

Win32OpenFolder::Win32OpenFolder(UniqueHandle handle, std::string path, FileIdentity identity)
    : handle_(std::move(handle)), path_(WithTrailingSeparator(std::move(path))), identity_(identity) {}

std::unique_ptr<Win32OpenFolder> Win32OpenFolder::OpenHeld(const std::string& path, const Win32OpenFolder* parent,
                                                           const std::string& name, FileFailure* failure) {
    constexpr FileStep kStep = FileStep::OpenFontFolder;
    UniqueHandle handle = win32::OpenNoFollow(path, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle.Valid() || !::GetFileInformationByHandle(handle.Get(), &info)) {
        Fail(failure, kStep, ::GetLastError());
        return nullptr;
    }
    // The open follows no reparse point: a junction or a link in the
    // folder's place is opened itself, and refused as what it is.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        Fail(failure, kStep, ERROR_CANT_ACCESS_FILE);
        return nullptr;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        Fail(failure, kStep, ERROR_DIRECTORY);
        return nullptr;
    }
    if (parent != nullptr && !parent->FinalPathIsIn(handle.Get(), name)) {
        Fail(failure, kStep, ERROR_CANT_ACCESS_FILE);
        if (failure != nullptr) {
            failure->ownReason = FileReason::FolderReachedByAnotherPath;
        }
        return nullptr;
    }
    const FileIdentity identity{info.dwVolumeSerialNumber,
                                (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return std::make_unique<Win32OpenFolder>(std::move(handle), path, identity);
}

std::unique_ptr<Win32OpenFolder> Win32OpenFolder::OpenRoot(const std::string& root, FileFailure* failure) {
    return OpenHeld(root, nullptr, std::string(), failure);
}

std::unique_ptr<Win32OpenFolder> Win32OpenFolder::OpenChild(const std::string& name, FileFailure* failure) {
    if (!IsPlainName(name)) {
        Fail(failure, FileStep::OpenFontFolder, ERROR_BAD_PATHNAME);
        return nullptr;
    }
    return OpenHeld(path_ + name, this, name, failure);
}

std::unique_ptr<FolderListing> Win32OpenFolder::List(FileFailure* failure) {
    // The held folder cannot be renamed: its path still names it.
    return win32::ListFolderAs(path_, identity_, failure);
}

std::unique_ptr<OpenFolder> Win32OpenFolder::OpenSubfolder(const std::string& name, FileFailure* failure) {
    return OpenChild(name, failure);
}

bool Win32OpenFolder::FinalPathIsIn(HANDLE handle, const std::string& name) const {
    std::optional<std::string> reached = win32::FinalPathOf(handle);
    if (reached) {
        if (win32::SamePathText(*reached, path_ + name)) {
            return true;
        }
        // A drive that is another folder under a second letter (subst, a
        // mapped or wine's own drive) is reported under the letter the
        // system prefers: then it must lie, under its name, in the held
        // folder as the system spells that.
        std::optional<std::string> folder = win32::FinalPathOf(handle_.Get());
        return folder && win32::SamePathText(*reached, JoinPath(*folder, name));
    }
    // Where the system cannot give the final path (wine, for paths beyond
    // the classic limit), the same test on the paths within the volume.
    std::optional<std::string> inVolume = win32::VolumePathOf(handle);
    std::optional<std::string> folderInVolume = win32::VolumePathOf(handle_.Get());
    return inVolume && folderInVolume && win32::SamePathText(*inVolume, JoinPath(*folderInVolume, name));
}

UniqueHandle Win32OpenFolder::OpenFileIn(const std::string& name, DWORD access, DWORD share, FileStep step,
                                         FileFailure* failure) {
    if (!IsPlainName(name)) {
        Fail(failure, step, ERROR_INVALID_NAME);
        return UniqueHandle();
    }
    UniqueHandle handle = win32::OpenNoFollow(path_ + name, access, share);
    if (!handle.Valid()) {
        Fail(failure, step, ::GetLastError());
        return handle;
    }
    if (!win32::IsRegularFile(handle.Get())) {
        Fail(failure, step, 0);
        if (failure != nullptr) {
            failure->ownReason = FileReason::NotRegularFile;
        }
        return UniqueHandle();
    }
    if (!FinalPathIsIn(handle.Get(), name)) {
        Fail(failure, step, 0);
        if (failure != nullptr) {
            failure->ownReason = FileReason::FileReachedByAnotherPath;
        }
        return UniqueHandle();
    }
    return handle;
}

FileStatus Win32OpenFolder::OpenFile(const std::string& name, std::unique_ptr<ReadableFile>& file,
                                     FileFailure* failure) {
    file.reset();
    constexpr FileStep kStep = FileStep::OpenFontFile;
    // Others may read while we do, nobody may change or delete the file.
    UniqueHandle handle = OpenFileIn(name, GENERIC_READ, FILE_SHARE_READ, kStep, failure);
    if (!handle.Valid()) {
        return FileStatus::OpenFailed;
    }
    LARGE_INTEGER size{};
    std::optional<FileIdentity> identity = win32::IdentityOf(handle.Get());
    FILETIME access{};
    FILETIME modification{};
    if (!::GetFileSizeEx(handle.Get(), &size) || size.QuadPart < 0 || !identity ||
        !::GetFileTime(handle.Get(), nullptr, &access, &modification)) {
        Fail(failure, kStep, ::GetLastError());
        return FileStatus::OpenFailed;
    }
    FileAttributes attributes;
    attributes.access = win32::FromFiletime(access, &attributes.accessNanoseconds);
    attributes.modification = win32::FromFiletime(modification, &attributes.modificationNanoseconds);
    file = std::make_unique<Win32ReadableFile>(std::move(handle), static_cast<uint64_t>(size.QuadPart), *identity,
                                               attributes);
    return FileStatus::Ok;
}

std::unique_ptr<OpenFolder> Win32Files::OpenFolderNoLinks(const std::string& folder, FileFailure* failure) {
    // Every folder above must be a real folder, not a junction or a link;
    // each is held while the next is looked at.
    // The folder starts at a drive's root ("C:\") or a share's
    // ("\\server\share\"); "C:" alone would be drive C's current folder.
    constexpr FileStep kStep = FileStep::OpenFontFolder;
    const size_t rootLength = RootLength(folder);
    const bool driveRoot = rootLength == 3 && folder[1] == ':';
    const bool shareRoot = rootLength > 2 && folder[0] == '\\' && folder[1] == '\\' && folder[2] != '?' &&
                           folder[2] != '.';
    if (!driveRoot && !shareRoot) {
        Fail(failure, kStep, ERROR_BAD_PATHNAME);
        return nullptr;
    }
    std::vector<std::unique_ptr<Win32OpenFolder>> held;
    held.push_back(Win32OpenFolder::OpenRoot(WithTrailingSeparator(folder.substr(0, rootLength)), failure));
    for (size_t start = rootLength; held.back() && start < folder.size();) {
        const size_t end = std::min(folder.find_first_of("\\/", start), folder.size());
        const std::string component = folder.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        if (component == "..") {
            Fail(failure, kStep, ERROR_BAD_PATHNAME);
            return nullptr;
        }
        std::unique_ptr<Win32OpenFolder> child = held.back()->OpenChild(component, failure);
        held.push_back(std::move(child));
    }
    return std::move(held.back());
}

std::optional<std::string> Win32Files::ResolvePath(const std::string& path) {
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

}  // namespace kanafix::platform
