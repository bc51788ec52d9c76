// Drives: the logical drive strings in the system's order, each with the
// system's drive type.
#include <vector>

#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"
#include "platform/win32/win32_text.h"

namespace kanafix::platform {

std::optional<std::vector<Drive>> Win32Machine::ListDrives() {
    std::vector<wchar_t> buffer(260);
    DWORD length = ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length > buffer.size()) {
        buffer.resize(length + 1);
        length = ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (length == 0 || length > buffer.size()) {
        return std::nullopt;
    }
    std::vector<Drive> drives;
    // Zero-terminated roots ("C:\"), one after the other, ended by an empty one.
    for (const wchar_t* root = buffer.data(); *root != L'\0'; root += std::wcslen(root) + 1) {
        const UINT type = ::GetDriveTypeW(root);
        drives.push_back({win32::Narrow(root), type <= DRIVE_RAMDISK ? static_cast<DriveType>(type)
                                                                       : DriveType::Unknown});
    }
    return drives;
}

std::optional<std::vector<std::string>> Win32Machine::MountPoints() {
    // A volume mounted on a folder is a reparse point, which listings report
    // as a link and walks never enter: no plain sub-folder is a mount point.
    return std::vector<std::string>{};
}

}  // namespace kanafix::platform
