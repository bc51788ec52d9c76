/*
 * Turns the system's version record into a version code and a display name. The query step tries
 * two structure sizes and hands the first record it gets to the mapping step, which branches on
 * platform id, then on major and minor version, with the service-pack text settling some editions.
 * Each branch ends in one helper that writes the name and returns the code, relying on the name
 * buffer having been zeroed first.
 */
#include <cstring>
#include <string_view>

#include "env/environment.h"

namespace kanafix::env {
namespace {

constexpr char kNotSupportedName[] = "NOSUPPORTVERSION";

// Whole-text comparison ignoring the case of ASCII letters.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The letter the 95/98 family reports after a leading blank, or 0.
char SecondCharacter(std::string_view servicePack) {
    // Text shorter than two characters gives a zero byte, which matches no edition letter, so the
    // plain edition is chosen: " C" gives 'C', "" gives 0.
    return servicePack.size() >= 2 ? servicePack[1] : '\0';
}

int Answer(char* name, const char* text, int code) {
    if (name != nullptr) {
        // Copies at most 260 bytes and never touches the last one, so the terminator of a
        // full-length text comes from the caller's zero-fill.
        std::strncpy(name, text, kVersionNameSize - 1);
    }
    return code;
}

int IdentifyWindowsFamily(const platform::VersionInfo& info, std::string_view servicePack, char* name) {
    if (info.majorVersion != 4) {
        return Answer(name, kNotSupportedName, kVersionNotRecognised);
    }
    switch (info.minorVersion) {
        case 0:
            return SecondCharacter(servicePack) == 'C' ? Answer(name, "Windows 95 OSR2", kVersionTooOld)
                                                       : Answer(name, "Windows 95", kVersionTooOld);
        case 10:
            return SecondCharacter(servicePack) == 'A'
                       ? Answer(name, "Windows 98 SE", kWindows98SecondEdition)
                       : Answer(name, "Windows 98", kWindows98);
        case 90:
            return Answer(name, "Windows Me", kWindowsMe);
        default:
            return Answer(name, kNotSupportedName, kVersionNotRecognised);
    }
}

int IdentifyNtFamily(const platform::VersionInfo& info, std::string_view servicePack, char* name) {
    if (info.majorVersion <= 3) {
        return Answer(name, "Windows NT 3.5", kVersionTooOld);
    }
    // The name is the same either way; only the code depends on the service pack. The whole text
    // must match, so "Service Pack 5" gives kVersionTooOld.
    if (info.majorVersion == 4) {
        return Answer(name, "Windows NT 4",
                      EqualIgnoringCase(servicePack, "Service Pack 6") ? kWindowsNt4ServicePack6
                                                                       : kVersionTooOld);
    }
    if (info.majorVersion == 5) {
        if (info.minorVersion == 0) {
            return Answer(name, "Windows 2000", kWindows2000);
        }
        if (info.minorVersion == 1) {
            return Answer(name, "Windows XP", kWindowsXp);
        }
        return Answer(name, kNotSupportedName, kVersionNotRecognised);
    }
    // Every major version from 6 up lands here, so 10.0 also gets this name and code 7.
    return Answer(name, "Windows Vista", kWindowsVistaOrLater);
}

}  // namespace

int IdentifyVersionFrom(const platform::VersionInfo& info, char* name) {
    if (name != nullptr) {
        std::memset(name, 0, kVersionNameSize);
    }
    // The service-pack text ends at its first zero byte, as the system's does.
    const std::string_view servicePack(info.servicePack.c_str());
    switch (info.platformId) {
        case kPlatformWin32s:
            return Answer(name, "Windows 31", kVersionTooOld);
        case kPlatformWindows:
            return IdentifyWindowsFamily(info, servicePack, name);
        case kPlatformNt:
            return IdentifyNtFamily(info, servicePack, name);
        default:
            return Answer(name, kNotSupportedName, kVersionNotRecognised);
    }
}

int IdentifyWindowsVersion(char* name) {
    if (name != nullptr) {
        // Needed although IdentifyVersionFrom clears the buffer too: when both queries fail it is
        // not reached, and the name must still be empty.
        std::memset(name, 0, kVersionNameSize);
    }
    platform::MachineServices& sys = platform::Machine();
    platform::VersionInfo info;
    if (!sys.QueryVersion(kExtendedVersionQuerySize, info)) {
        // Starts the second query from a fresh record, so nothing the refused one may have written
        // is carried over.
        info = platform::VersionInfo{};
        if (!sys.QueryVersion(kBasicVersionQuerySize, info)) {
            return kVersionQueryFailed;
        }
    }
    return IdentifyVersionFrom(info, name);
}

}  // namespace kanafix::env
