/*
 * Sorts a subcommand's arguments in one pass into known flags and candidate paths, then accepts
 * them only when exactly one path remains.
 */
#include "tool/single_path_arguments.h"

#include <algorithm>
#include <cstdio>

namespace kanafix::tool {

bool ParseSinglePathArguments(const Arguments& args, const char* command,
                              const std::vector<std::string>& knownFlags, const char* usage,
                              SinglePathArguments& parsed) {
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        // After `--` even a dashed argument is a path: `-- -x` yields the path "-x".
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            paths.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (std::find(knownFlags.begin(), knownFlags.end(), arg) != knownFlags.end()) {
            // Flags land in `parsed` at once, so a false return may leave some there.
            parsed.flags.insert(arg);
        } else {
            std::fprintf(stderr, "kanafix-tool: %s: unknown option '%s'\n%s", command, arg.c_str(), usage);
            return false;
        }
    }
    if (paths.size() != 1) {
        std::fprintf(stderr, "%s", usage);
        return false;
    }
    parsed.path = paths[0];
    return true;
}

}  // namespace kanafix::tool
