// A temporary folder for one test, removed with everything in it when the
// object goes away.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kanafix::testing {

// Paths as text are UTF-8 with the system's separators (std::filesystem would
// read and write a plain string in the ANSI code page on Windows).
std::filesystem::path PathFromText(const std::string& text);
std::string TextFromPath(const std::filesystem::path& path);

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as UTF-8 text, ending with the system's separator.
    std::string folder() const;
    // path() / relative, as UTF-8 text with the system's separators.
    std::string Join(const std::string& relative) const;

    // Writes a file (creating parent folders) and returns its full path.
    std::string Write(const std::string& relative, std::span<const uint8_t> bytes) const;
    std::string Write(const std::string& relative, const std::string& text) const;
    // Creates a folder (and its parents) and returns its path ending with a
    // separator.
    std::string MakeFolder(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// The names in `folder` (no "." or ".."), sorted: to see that no sibling or
// temporary file stayed behind.
std::vector<std::string> NamesIn(const std::string& folder);

// A folder with links in it, for tests that links are not followed:
//   real/             a plain folder (empty when made)
//   folder-link  ->   real
//   file-link.otf ->  real/file.otf (which the test writes)
//   loop         ->   . (the folder itself)
// Paths are UTF-8 with the system's separator; `folder` ends with it.
struct LinkSet {
    std::string folder, real, folderLink, fileLink, loop;
};

// Makes the link set `name` inside `dir`. Where the system cannot make links
// for this user (Windows without the right; wine, which has no reparse
// points of its own), the set of that name prepared beside the test prefix
// (C:\kanafix-links\<name>, made of host links by scripts/wine-run.sh) is
// used, its real/ emptied first; nullopt when there is none either.
std::optional<LinkSet> MakeLinkSet(const TempDir& dir, const std::string& name);

// True when the program runs under wine rather than on Windows itself.
bool RunningUnderWine();

}  // namespace kanafix::testing
