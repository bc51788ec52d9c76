// Whether two paths of the command line reach the same file.
#pragma once

#include <string>

namespace kanafix::tool {

// True when `a` and `b` name the same existing file (by file identity, so
// "./x", a hard link or a symbolic link to x all count as x).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace kanafix::tool
