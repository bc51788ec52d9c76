// The arguments of a subcommand that takes one file and a few flags:
// `--` ends the options, anything else starting with '-' must be a known flag.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tool/commands.h"

namespace kanafix::tool {

struct SinglePathArguments {
    std::string path;
    std::set<std::string> flags;  // the known flags that were given
};

// Fills `parsed` and returns true; on an unknown option or not exactly one
// path prints the problem and `usage` to standard error and returns false.
bool ParseSinglePathArguments(const Arguments& args, const char* command,
                              const std::vector<std::string>& knownFlags, const char* usage,
                              SinglePathArguments& parsed);

}  // namespace kanafix::tool
