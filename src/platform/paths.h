// Joining and splitting paths with the system's separator: '\' on Windows
// (where '/' is read as one too), '/' elsewhere. Every path the program
// builds or takes apart goes through these, so found paths never mix both.
#pragma once

#include <string>
#include <string_view>

namespace kanafix::platform {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

inline char PathSeparator() {
    return kPathSeparator;
}

// A separator of this system's paths.
bool IsPathSeparator(char c);

// The length of the root that `path` starts with, 0 for a relative path.
// Here that is "/"; on Windows a drive's root "C:\" (and "C:" alone, which
// names drive C's current folder), "\" (the current drive's root), a share
// "\\server\share\" and the long forms "\\?\C:\" and
// "\\?\UNC\server\share\", each with the separator that follows it.
std::size_t RootLength(std::string_view path);

// `path` without separators at its end, but never shorter than its root:
// "C:\" stays "C:\" (as "C:" it would name the current folder of drive C).
std::string WithoutTrailingSeparators(std::string_view path);

// `folder` and `relative` with exactly one separator between them: the
// folder's trailing separators and the relative path's leading ones are
// dropped (a root keeps its own). An empty folder gives `relative` as it is.
std::string JoinPath(std::string_view folder, std::string_view relative);

// The folder with a separator at its end (an empty text stays empty).
std::string WithTrailingSeparator(std::string folder);

// The last component: what follows the last separator (on Windows also a
// drive's colon), the whole path when there is none.
std::string FileNameOf(std::string_view path);

// Everything up to and including the last separator (or a drive's colon);
// empty when the path has none.
std::string FolderOf(std::string_view path);

// The file name's extension with its dot ("a.b.otf" gives ".otf"); empty
// when the name has no dot after its first character.
std::string ExtensionOf(std::string_view path);

// The file name without its extension.
std::string StemOf(std::string_view path);

// A name that stays inside its folder: one component, not empty, "." or
// "..", with no separator, no NUL and (on Windows) no colon, which would
// name a drive or a stream. Each system's files code defines it.
bool IsPlainName(std::string_view name);

}  // namespace kanafix::platform
