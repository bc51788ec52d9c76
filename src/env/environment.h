// The environment checks made before a run (the wizard's or kanafix-tool's)
// starts: which system version it runs on, whether the user has
// administrator rights, the restart offered after a successful run, and the
// claim that lets only one copy of the executable run at a time. Everything
// reaches the machine through platform::Machine(), so tests substitute the
// answers.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace kanafix::env {

// Size of the buffer that receives the version name, terminator included.
inline constexpr std::size_t kVersionNameSize = 261;

// Structure sizes of the two version queries: the extended record first, the
// basic record when the extended one is refused.
inline constexpr int kExtendedVersionQuerySize = 156;
inline constexpr int kBasicVersionQuerySize = 148;

// Platform ids the version query reports.
inline constexpr uint32_t kPlatformWin32s = 0;
inline constexpr uint32_t kPlatformWindows = 1;  // the 95/98/Me family
inline constexpr uint32_t kPlatformNt = 2;       // the multi-user family

// Version codes. 1 to 7 are supported; 1 to 3 have no user rights.
inline constexpr int kWindows98 = 1;
inline constexpr int kWindows98SecondEdition = 2;
inline constexpr int kWindowsMe = 3;
inline constexpr int kWindowsNt4ServicePack6 = 4;
inline constexpr int kWindows2000 = 5;
inline constexpr int kWindowsXp = 6;
inline constexpr int kWindowsVistaOrLater = 7;
inline constexpr int kVersionQueryFailed = 1000;
inline constexpr int kVersionTooOld = 1001;
inline constexpr int kVersionNotRecognised = 1002;

// The lowest code whose system has user rights (and so needs the rights test).
inline constexpr int kFirstCodeWithUserRights = kWindowsNt4ServicePack6;

// True for the codes 1 to 7.
constexpr bool IsSupportedVersion(int code) {
    return code >= kWindows98 && code <= kWindowsVistaOrLater;
}

// Maps what the version query reported to a version code and writes the
// version's name into `name` (kVersionNameSize bytes, zero-filled first).
// `name` may be null when only the code is wanted.
int IdentifyVersionFrom(const platform::VersionInfo& info, char* name);

// Zero-fills `name` (kVersionNameSize bytes; may be null), queries the version
// with the extended and then the basic structure size and identifies it.
// kVersionQueryFailed, with an empty name, when both queries fail.
int IdentifyWindowsVersion(char* name);

// 1 when the user may revise fonts: always on the systems without user rights
// (codes below 4), otherwise only with administrator rights. 0 otherwise.
int CheckUserRights();

// What the checks made before a run found. Each refusal has its own message
// in the wizard and its own exit code in kanafix-tool.
enum class EnvironmentVerdict {
    Ok,
    VersionQueryFailed,  // neither version query answered
    UnsupportedSystem,   // too old, or not recognised
    NoRights,            // the user may not revise fonts
};

// The checks made once before a run: the system version, then, when
// `needsRights` (a run that changes fonts), the user's rights.
EnvironmentVerdict CheckEnvironment(bool needsRights);

// Nonzero when the user runs with administrator rights in effect.
int IsAdministrator();

// Asks the system for a forced restart. Always 1; a refusal is not reported.
int RestartWindows();

// The name under which a copy of the executable claims its single instance:
// the file name without folder and without its last extension, followed by
// ".EXE", case preserved ("/opt/x/Kanafix" -> "Kanafix.EXE",
// "Fix.bin" -> "Fix.EXE").
std::string SingleInstanceName(const std::string& executablePath);

// Claims the single instance of the running executable for this process.
// False when another copy under the same name holds it: the caller then ends
// at once without showing anything. The claim ends with the process.
bool ClaimSingleInstance();
// Brings the window of the copy that holds the claim to the front, for a
// second start to end with; false when no window of it was found.
bool BringRunningCopyToFront();

}  // namespace kanafix::env
