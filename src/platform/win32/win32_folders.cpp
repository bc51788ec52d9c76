// Folder listing with FindFirstFileExW. A reparse point (junction, symbolic
// link, mount point) is reported as a link and never followed. Drive roots
// list no "." entry, so the listing makes its own first: the folder itself,
// with its identity (volume serial number and file index), which the walk
// uses to walk each folder once.
#include "platform/win32/win32_io.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace kanafix::platform {
namespace {

constexpr FileStep kListStep = FileStep::ListFolder;

class Win32FolderListing : public FolderListing {
public:
    Win32FolderListing(HANDLE find, const WIN32_FIND_DATAW& first, FileIdentity self)
        : find_(find), current_(first), self_(self) {}

    bool Next(FolderEntry& entry) override {
        entry.device = 0;
        entry.inode = 0;
        if (!selfReported_) {
            selfReported_ = true;
            entry.name.assign(1, '.');  // (not = ".": a false -Wrestrict in GCC 12)
            entry.type = EntryType::Folder;
            entry.device = self_.device;
            entry.inode = self_.index;
            return true;
        }
        for (;;) {
            if (exhausted_) {
                return false;
            }
            const WIN32_FIND_DATAW item = current_;
            exhausted_ = ::FindNextFileW(find_.Get(), &current_) == 0;
            if (exhausted_ && ::GetLastError() != ERROR_NO_MORE_FILES) {
                win32::Fail(&failure_, kListStep, ::GetLastError());
            }
            const std::wstring_view name(item.cFileName);
            if (name == L"." || name == L"..") {
                continue;  // the folder itself was reported first; the parent is not walked
            }
            entry.name = win32::Narrow(name);
            if ((item.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                entry.type = EntryType::Link;
            } else if ((item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                // Not a mount point (those are reparse points): on this volume.
                entry.type = EntryType::Folder;
                entry.device = self_.device;
            } else if ((item.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
                entry.type = EntryType::Other;
            } else {
                entry.type = EntryType::File;
            }
            return true;
        }
    }

    FileFailure Failure() const override { return failure_; }

private:
    win32::UniqueFindHandle find_;
    FileFailure failure_;
    WIN32_FIND_DATAW current_;
    FileIdentity self_;
    bool selfReported_ = false;
    bool exhausted_ = false;
};

}  // namespace

namespace win32 {

std::unique_ptr<FolderListing> ListFolderAs(const std::string& folder, FileIdentity self, FileFailure* failure) {
    std::optional<std::wstring> wide = ApiPath(JoinPath(folder, "*"));
    if (!wide) {
        Fail(failure, kListStep, ERROR_BAD_PATHNAME);
        return nullptr;
    }
    WIN32_FIND_DATAW first{};
    HANDLE find = ::FindFirstFileExW(wide->c_str(), FindExInfoBasic, &first, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        Fail(failure, kListStep, ::GetLastError());
        return nullptr;
    }
    return std::make_unique<Win32FolderListing>(find, first, self);
}

}  // namespace win32

std::unique_ptr<FolderListing> Win32Files::ListFolder(const std::string& folder, FileFailure* failure) {
    std::optional<FileIdentity> self = win32::FolderIdentity(folder);
    if (!self) {
        win32::Fail(failure, kListStep, ::GetLastError());
        return nullptr;
    }
    return win32::ListFolderAs(folder, *self, failure);
}

std::optional<uint64_t> Win32Files::FolderDevice(const std::string& folder) {
    std::optional<FileIdentity> identity = win32::FolderIdentity(folder);
    if (!identity) {
        return std::nullopt;
    }
    return identity->device;
}

}  // namespace kanafix::platform
