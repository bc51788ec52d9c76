// Services that read or change the machine itself: executable path, version,
// rights, restart, clock, random numbers, temporary folder, local time.
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_io.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace kanafix::platform {
namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kFiletimeOf1970 = 116444736000000000LL;
constexpr int64_t kFiletimeTicksPerSecond = 10000000LL;
constexpr int64_t kNanosecondsPerTick = 100;

// Releases what AllocateAndInitializeSid made.
struct SidOwner {
    PSID sid = nullptr;
    ~SidOwner() {
        if (sid != nullptr) {
            ::FreeSid(sid);
        }
    }
};

// Ends the impersonation that ImpersonateSelf began, on every path.
struct Impersonation {
    bool active = false;
    ~Impersonation() {
        if (active) {
            ::RevertToSelf();
        }
    }
};

}  // namespace

namespace win32 {

FILETIME ToFiletime(FileTime time, uint32_t nanoseconds) {
    const auto ticks =
        static_cast<uint64_t>(time * kFiletimeTicksPerSecond + kFiletimeOf1970 + nanoseconds / kNanosecondsPerTick);
    FILETIME out{};
    out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return out;
}

FileTime FromFiletime(const FILETIME& time, uint32_t* nanoseconds) {
    const auto ticks = static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                                            time.dwLowDateTime);
    // Floor division, so times before 1970 round the same way as after.
    int64_t seconds = (ticks - kFiletimeOf1970) / kFiletimeTicksPerSecond;
    int64_t rest = (ticks - kFiletimeOf1970) % kFiletimeTicksPerSecond;
    if (rest < 0) {
        --seconds;
        rest += kFiletimeTicksPerSecond;
    }
    if (nanoseconds != nullptr) {
        *nanoseconds = static_cast<uint32_t>(rest * kNanosecondsPerTick);
    }
    return seconds;
}

}  // namespace win32

std::string Win32Machine::ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::string();
        }
        if (length < buffer.size()) {
            return win32::PathFromApi(std::wstring_view(buffer.data(), length));
        }
        if (buffer.size() >= 32768) {
            return std::string();
        }
        buffer.resize(buffer.size() * 2);  // cut short: try a larger buffer
    }
}

bool Win32Machine::QueryVersion(int structSize, VersionInfo& out) {
    // The buffer is the extended record; the size given says how much of it
    // the system may fill (156 extended, 148 basic).
    OSVERSIONINFOEXA info{};
    if (structSize <= 0 || static_cast<std::size_t>(structSize) > sizeof info) {
        return false;
    }
    info.dwOSVersionInfoSize = static_cast<DWORD>(structSize);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const BOOL ok = ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info));
#pragma GCC diagnostic pop
    if (!ok) {
        return false;
    }
    info.szCSDVersion[sizeof info.szCSDVersion - 1] = '\0';
    out.platformId = info.dwPlatformId;
    out.majorVersion = info.dwMajorVersion;
    out.minorVersion = info.dwMinorVersion;
    out.servicePack = info.szCSDVersion;
    return true;
}

// An access check against a security descriptor that only the local
// Administrators group may pass, made with the thread's own token: a member
// whose membership is only for denial (not elevated) fails it.
bool Win32Machine::IsAdministrator() {
    Impersonation impersonation;
    impersonation.active = ::ImpersonateSelf(SecurityImpersonation) != 0;

    HANDLE rawToken = nullptr;
    if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, FALSE, &rawToken)) {
        if (::GetLastError() != ERROR_NO_TOKEN ||
            !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken)) {
            return false;
        }
    }
    win32::UniqueHandle token(rawToken);

    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    SidOwner administrators;
    if (!::AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                    DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators.sid)) {
        return false;
    }

    // The descriptor at the system's minimum length for this architecture
    // (twice the 32-bit one on 64-bit Windows).
    std::vector<unsigned char> descriptorBytes(SECURITY_DESCRIPTOR_MIN_LENGTH, 0);
    auto* descriptor = static_cast<PSECURITY_DESCRIPTOR>(descriptorBytes.data());
    if (!::InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION)) {
        return false;
    }
    // A list header and one access-allowed entry whose SID start is counted
    // in the SID's own length.
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) +
                          ::GetLengthSid(administrators.sid);
    std::vector<unsigned char> aclBytes(aclSize, 0);
    auto* acl = reinterpret_cast<PACL>(aclBytes.data());
    if (!::InitializeAcl(acl, aclSize, ACL_REVISION2)) {
        return false;
    }
    constexpr DWORD kAccessRead = 1;
    constexpr DWORD kAccessWrite = 2;
    if (!::AddAccessAllowedAce(acl, ACL_REVISION2, kAccessRead | kAccessWrite, administrators.sid) ||
        !::SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE)) {
        return false;
    }
    ::SetSecurityDescriptorGroup(descriptor, administrators.sid, FALSE);
    ::SetSecurityDescriptorOwner(descriptor, administrators.sid, FALSE);
    if (!::IsValidSecurityDescriptor(descriptor)) {
        return false;
    }

    GENERIC_MAPPING mapping{kAccessRead, kAccessWrite, 0, kAccessRead | kAccessWrite};
    unsigned char privilegeBytes[20] = {};
    DWORD privilegeLength = sizeof privilegeBytes;
    DWORD granted = 0;
    BOOL accessStatus = FALSE;
    if (!::AccessCheck(descriptor, token.Get(), kAccessRead, &mapping,
                       reinterpret_cast<PPRIVILEGE_SET>(privilegeBytes), &privilegeLength, &granted,
                       &accessStatus)) {
        return false;
    }
    return accessStatus != FALSE;
}

// Enables the shutdown privilege and asks for a forced restart. No step's
// result is looked at: a refused restart is not reported.
void Win32Machine::RequestRestart() {
    HANDLE rawToken = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &rawToken)) {
        win32::UniqueHandle token(rawToken);
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (::LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) {
            TOKEN_PRIVILEGES previous{};
            DWORD previousLength = sizeof previous;
            ::AdjustTokenPrivileges(token.Get(), FALSE, &privileges, sizeof previous, &previous,
                                    &previousLength);
        }
    }
    ::ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0);
}

int64_t Win32Machine::CurrentTime() {
    return static_cast<int64_t>(std::time(nullptr));
}

int Win32Machine::NextRandom() {
    return std::rand();  // never seeded, as the temporary names expect
}

std::string Win32Machine::TempFolder() {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length > buffer.size()) {
        buffer.resize(length + 1);
        length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    if (length == 0 || length > buffer.size()) {
        return std::string();
    }
    std::string folder = win32::PathFromApi(std::wstring_view(buffer.data(), length));
    if (!folder.empty() && folder.back() != '\\') {
        folder += '\\';
    }
    return folder;
}

// The local calendar time through the system's own conversions: first to a
// file time as if it were UTC, then that local file time to UTC.
FileTime Win32Machine::LocalTimeToFileTime(int year, int month, int day, int hour, int minute,
                                            int second) {
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(year);
    local.wMonth = static_cast<WORD>(month);
    local.wDay = static_cast<WORD>(day);
    local.wHour = static_cast<WORD>(hour);
    local.wMinute = static_cast<WORD>(minute);
    local.wSecond = static_cast<WORD>(second);
    FILETIME localTime{};
    FILETIME utc{};
    if (!::SystemTimeToFileTime(&local, &localTime) || !::LocalFileTimeToFileTime(&localTime, &utc)) {
        return 0;
    }
    return win32::FromFiletime(utc);
}

}  // namespace kanafix::platform
