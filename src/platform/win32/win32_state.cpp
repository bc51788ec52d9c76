// The machine's own state on Windows: small files in Kanafix under the
// ProgramData folder. The folder is held open (not through a reparse point,
// and shared with no one who would delete or rename it) while its file is
// read or replaced. Writing gives folder and file an access list of their
// own, not inherited: Administrators and SYSTEM may change them, users may
// read them; the folder's owner becomes Administrators, so a folder that a
// user made there first is taken back.
#include "platform/win32/windows_api.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <vector>

#include "platform/paths.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_io.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace kanafix::platform {
namespace {

using win32::Fail;
using win32::UniqueHandle;

constexpr FileStep kReadStep = FileStep::ReadMachineState;
constexpr FileStep kWriteStep = FileStep::WriteMachineState;
// Owner Administrators; protected list: full control for SYSTEM and
// Administrators, read for users, inherited by files made inside.
constexpr wchar_t kStateSecurity[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FR;;;BU)";

bool Missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The state folder held open: a folder, not a reparse point.
// `missing` tells a folder that does not exist.
UniqueHandle HoldFolder(const std::string& folder, DWORD access, FileStep step, FileFailure& failure,
                        bool* missing = nullptr) {
    UniqueHandle handle = win32::OpenNoFollow(folder, access | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (!handle.Valid()) {
        const DWORD error = ::GetLastError();
        if (missing != nullptr) {
            *missing = Missing(error);
        }
        Fail(&failure, step, error);
        return UniqueHandle();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle.Get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        Fail(&failure, step, ERROR_DIRECTORY);
        return UniqueHandle();
    }
    return handle;
}

// The descriptor of kStateSecurity, freed when it ends.
struct StateSecurity {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    StateSecurity() {
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(kStateSecurity, SDDL_REVISION_1, &descriptor, nullptr);
    }
    ~StateSecurity() { ::LocalFree(descriptor); }
    StateSecurity(const StateSecurity&) = delete;
    StateSecurity& operator=(const StateSecurity&) = delete;
};

}  // namespace

std::string Win32Machine::StateFolder() {
#ifdef KANAFIX_TEST_STATE_FOLDER
    // Test builds only: the tool's tests keep off the machine's own state.
    wchar_t configured[MAX_PATH + 1] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"KANAFIX_STATE_FOLDER", configured, MAX_PATH + 1);
    if (length > 0 && length <= MAX_PATH) {
        return WithTrailingSeparator(win32::PathFromApi(std::wstring_view(configured, length)));
    }
#endif
    wchar_t programData[MAX_PATH + 1] = {};
    if (::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, programData) != S_OK) {
        return std::string();
    }
    return JoinPath(win32::PathFromApi(programData), "Kanafix") + "\\";
}

StateStatus Win32Machine::ReadStateFile(const std::string& name, std::string& text, FileFailure& failure) {
    text.clear();
    failure = {};
    const std::string folderPath = StateFolder();
    if (folderPath.empty() || !IsPlainName(name)) {
        Fail(&failure, kReadStep, ERROR_INVALID_NAME);
        return StateStatus::Failed;
    }
    bool missing = false;
    const UniqueHandle folder = HoldFolder(folderPath, 0, kReadStep, failure, &missing);
    if (!folder.Valid()) {
        return missing ? StateStatus::Missing : StateStatus::Failed;
    }
    const UniqueHandle file = win32::OpenNoFollow(folderPath + name, GENERIC_READ, FILE_SHARE_READ);
    if (!file.Valid()) {
        const DWORD error = ::GetLastError();
        Fail(&failure, kReadStep, error);
        return Missing(error) ? StateStatus::Missing : StateStatus::Failed;
    }
    LARGE_INTEGER size{};
    if (!win32::IsRegularFile(file.Get()) || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 ||
        static_cast<uint64_t>(size.QuadPart) > kLargestStateFile) {
        Fail(&failure, kReadStep, ERROR_INVALID_DATA);
        return StateStatus::Failed;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    if (!win32::ReadAtOffset(file.Get(), 0, bytes)) {
        Fail(&failure, kReadStep, ::GetLastError());
        return StateStatus::Failed;
    }
    text.assign(bytes.begin(), bytes.end());
    return StateStatus::Ok;
}

StateStatus Win32Machine::WriteStateFile(const std::string& name, std::string_view text, FileFailure& failure) {
    failure = {};
    const std::string folderPath = StateFolder();
    const std::optional<std::wstring> wideFolder = win32::ApiPath(folderPath);
    const std::optional<std::wstring> target = win32::ApiPath(folderPath + name);
    if (folderPath.empty() || !IsPlainName(name) || !wideFolder || !target) {
        Fail(&failure, kWriteStep, ERROR_INVALID_NAME);
        return StateStatus::Failed;
    }
    const StateSecurity security;
    if (security.descriptor == nullptr) {
        Fail(&failure, kWriteStep, ::GetLastError());
        return StateStatus::Failed;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security.descriptor, FALSE};
    if (!::CreateDirectoryW(wideFolder->c_str(), &attributes) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        Fail(&failure, kWriteStep, ::GetLastError());
        return StateStatus::Failed;
    }
    const UniqueHandle folder = HoldFolder(folderPath, WRITE_DAC | WRITE_OWNER | READ_CONTROL, kWriteStep, failure);
    if (!folder.Valid()) {
        return StateStatus::Failed;
    }
    // A folder that was there before gets the state's owner and list too.
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    if (!::GetSecurityDescriptorDacl(security.descriptor, &present, &dacl, &defaulted) ||
        !::GetSecurityDescriptorOwner(security.descriptor, &owner, &defaulted) ||
        ::SetSecurityInfo(folder.Get(), SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                              PROTECTED_DACL_SECURITY_INFORMATION,
                          owner, nullptr, dacl, nullptr) != ERROR_SUCCESS) {
        Fail(&failure, kWriteStep, ERROR_ACCESS_DENIED);
        return StateStatus::Failed;
    }
    std::wstring sibling;
    UniqueHandle file = win32::CreateSibling(folderPath, 0, sibling, &failure, kWriteStep);
    if (!file.Valid()) {
        return StateStatus::Failed;
    }
    win32::RemoveOnExit removeSibling(sibling, file);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (::SetSecurityInfo(file.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                          nullptr, nullptr, dacl, nullptr) != ERROR_SUCCESS ||
        !win32::WriteAll(file.Get(), bytes) || !::FlushFileBuffers(file.Get()) || !win32::KeepWhenClosed(file.Get()) ||
        !file.Close()) {
        Fail(&failure, kWriteStep, ::GetLastError());
        return StateStatus::Failed;
    }
    if (!::MoveFileExW(sibling.c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Fail(&failure, kWriteStep, ::GetLastError());
        return StateStatus::Failed;
    }
    removeSibling.Release();
    return StateStatus::Ok;
}

}  // namespace kanafix::platform
