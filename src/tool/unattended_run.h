// The wizard's whole job without a window: catalogue, environment checks,
// search, one revision per found font, the closing message. Used by
// `kanafix-tool revise`; the console is passed in so tests can drive it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kanafix::tool {

// Exit codes of refusals; a revision run exits with its status (0 to 9).
constexpr int kExitVersionQueryFailed = 10;  // message 109
constexpr int kExitUnsupportedSystem = 11;   // message 110
constexpr int kExitNoRights = 12;            // message 111
constexpr int kExitNoRevisionFiles = 13;     // message 112
constexpr int kExitNoFontsFound = 14;        // message 108
constexpr int kExitNotConfirmed = 15;        // declined, or no terminal and no --yes
constexpr int kExitUsage = 64;

struct UnattendedOptions {
    std::string hostFolder;          // empty: the `host` folder beside the executable
    bool dryRun = false;
    bool assumeYes = false;
    std::vector<std::string> roots;  // empty: the machine's drives
};

struct Console {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool inputIsTerminal = false;
    bool errorIsTerminal = false;
};

int RunUnattended(const UnattendedOptions& options, Console& console);

}  // namespace kanafix::tool
