// What a search is told to leave out: folders whose path matches a pattern
// given with --exclude, and, with --one-file-system, the file systems
// mounted below the roots it was given.
//
// The matching rule (the same on every system; bytes compared exactly, so
// case matters):
// - A folder's path is compared without its trailing separator; trailing
//   separators of a pattern are dropped too.
// - `*` matches any run of characters, separators included (as find's
//   -path does); `?` matches one character; `[abc]`, `[a-z]` and `[!abc]`
//   match one character of (or not of) a set. On Linux `\` makes the next
//   character plain.
// - A pattern that starts at the top of the file system ("/srv/build",
//   "C:\src") matches the whole path of a folder.
// - Any other pattern matches the last components of a path: "node_modules"
//   any folder of that name, "src/test*" a "test..." folder in a "src"
//   folder, at any depth.
// A matching folder is not entered: nothing below it is searched. A root
// that matches is not searched at all.
#pragma once

#include <string>
#include <vector>

namespace kanafix::catalog {

struct SearchScope {
    std::vector<std::string> excludePatterns;
    // Each given root is walked on its own file system only. Without it a
    // walk from a given root enters a file system mounted below the root
    // when the machine counts it as a fixed drive (never a network,
    // removable, optical or memory file system).
    bool oneFileSystem = false;
};

// True when the folder at `folderPath` (with or without its trailing
// separator) matches `pattern` by the rule above.
bool FolderMatchesPattern(const std::string& pattern, const std::string& folderPath);

// The first of `patterns` that the folder matches, or null.
const std::string* ExcludingPattern(const std::vector<std::string>& patterns, const std::string& folderPath);

}  // namespace kanafix::catalog
