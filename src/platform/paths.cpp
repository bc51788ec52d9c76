/*
 * Cuts and joins paths purely as text; nothing here asks the file system whether a path exists.
 * FolderEnd finds a single cut position, and FolderOf and FileNameOf return its two sides, so put
 * together they give the path back. ExtensionOf and StemOf then split the name. RootLength tells
 * WithoutTrailingSeparators where to stop.
 */
#include "platform/paths.h"

#include <algorithm>

namespace kanafix::platform {
namespace {

// Position of the last character that ends the folder part, or npos.
std::size_t FolderEnd(std::string_view path) {
    // Counts i one above the index it tests, so the unsigned value ends at 0 without wrapping.
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsPathSeparator(path[i - 1])) {
            return i - 1;
        }
    }
#ifdef _WIN32
    // "C:name" lies in drive C's current folder.
    if (path.size() >= 2 && path[1] == ':') {
        return 1;
    }
#endif
    return std::string_view::npos;
}

#ifdef _WIN32
// `at` moved past the next separator (or to the end): one component and its separator.
std::size_t PastComponent(std::string_view path, std::size_t at) {
    while (at < path.size() && !IsPathSeparator(path[at])) {
        ++at;
    }
    return at < path.size() ? at + 1 : at;
}

bool IsDriveLetter(std::string_view path, std::size_t at) {
    return path.size() >= at + 2 && path[at + 1] == ':' &&
           ((path[at] >= 'A' && path[at] <= 'Z') || (path[at] >= 'a' && path[at] <= 'z'));
}

// "C:" or "C:\" at `at`: its length, 0 when there is none.
std::size_t DriveRootLength(std::string_view path, std::size_t at) {
    if (!IsDriveLetter(path, at)) {
        return 0;
    }
    // The condition of ?: is the whole && expression: "C:\x" gives 3, "C:x" gives 2.
    return path.size() > at + 2 && IsPathSeparator(path[at + 2]) ? 3 : 2;
}
#endif

}  // namespace

std::size_t RootLength(std::string_view path) {
#ifdef _WIN32
    const bool twoSeparators = path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]);
    // Must come before the share form, which would take "?" for a server and end the root of
    // "\\?\UNC\server\share\" at 8 instead of 21.
    if (twoSeparators && path.size() >= 4 && (path[2] == '?' || path[2] == '.') && IsPathSeparator(path[3])) {
        // The long forms: "\\?\C:\", "\\?\UNC\server\share\", "\\.\device\".
        const std::string_view rest = path.substr(4);
        const bool unc = rest.size() >= 4 && (rest[0] == 'U' || rest[0] == 'u') && (rest[1] == 'N' || rest[1] == 'n') &&
                         (rest[2] == 'C' || rest[2] == 'c') && IsPathSeparator(rest[3]);
        if (unc) {
            // The components start at 8, after "\\?\" and "UNC\": "server\" ends at 15, "share\"
            // at 21.
            return PastComponent(path, PastComponent(path, 8));
        }
        if (const std::size_t drive = DriveRootLength(path, 4)) {
            return 4 + drive;
        }
        return PastComponent(path, 4);
    }
    if (twoSeparators) {
        return PastComponent(path, PastComponent(path, 2));  // "\\server\share\"
    }
    if (const std::size_t drive = DriveRootLength(path, 0)) {
        return drive;
    }
#endif
    return !path.empty() && IsPathSeparator(path[0]) ? 1 : 0;
}

std::string WithoutTrailingSeparators(std::string_view path) {
    const std::size_t root = RootLength(path);
    // The root is measured once, before cutting: "/" has root 1 and stays, "a//" has root 0 and
    // becomes "a".
    while (path.size() > std::max<std::size_t>(root, 1) && IsPathSeparator(path.back())) {
        path.remove_suffix(1);
    }
    return std::string(path);
}

bool IsPathSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

std::string JoinPath(std::string_view folder, std::string_view relative) {
    if (folder.empty()) {
        return std::string(relative);
    }
    // Keeping one character leaves "/" intact and makes path.back() below valid.
    while (folder.size() > 1 && IsPathSeparator(folder.back())) {
        folder.remove_suffix(1);
    }
    while (!relative.empty() && IsPathSeparator(relative.front())) {
        relative.remove_prefix(1);
    }
    std::string path(folder);
    // Only a folder that is itself a lone separator still ends with one here, so "/" and "/a" give
    // "/a", not "//a".
    if (!IsPathSeparator(path.back())) {
        path += kPathSeparator;
    }
    path += relative;
    return path;
}

std::string WithTrailingSeparator(std::string folder) {
    if (!folder.empty() && !IsPathSeparator(folder.back())) {
        folder += kPathSeparator;
    }
    return folder;
}

std::string FileNameOf(std::string_view path) {
    const std::size_t end = FolderEnd(path);
    // For "a/" the cut is at 1 and substr(2) starts exactly at the end, which is allowed and gives
    // an empty name.
    return std::string(end == std::string_view::npos ? path : path.substr(end + 1));
}

std::string FolderOf(std::string_view path) {
    const std::size_t end = FolderEnd(path);
    return end == std::string_view::npos ? std::string() : std::string(path.substr(0, end + 1));
}

std::string ExtensionOf(std::string_view path) {
    const std::string name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    // The last dot counts even with nothing after it: "a." has the extension "." and the stem "a".
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

std::string StemOf(std::string_view path) {
    const std::string name = FileNameOf(path);
    return name.substr(0, name.size() - ExtensionOf(name).size());
}

}  // namespace kanafix::platform
