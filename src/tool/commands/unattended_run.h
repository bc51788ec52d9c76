// The wizard's run without a window: the shared revision run (catalogue,
// environment checks, search, one revision per found font, a closing
// statement) shown on the console, with the list of found fonts, a
// confirmation and backups. Used by `kanafix-tool revise`; the console is
// passed in so tests can drive it.
#pragma once

#include <string>
#include <vector>

#include "tool/console.h"
#include "tool/exit_codes.h"

namespace kanafix::tool {

struct UnattendedOptions {
    std::string hostFolder;          // empty: the default host folder (catalog/host_folder.h)
    bool dryRun = false;
    bool assumeYes = false;
    bool json = false;               // the results as one JSON object on standard output
    bool quiet = false;              // only errors and the result line
    std::string backupFolder;        // empty: no backups
    // A signed host folder of an older release than the one applied is
    // taken (and recorded): the administrator's explicit choice.
    bool allowOlderRelease = false;
    std::vector<std::string> roots;  // empty: the machine's drives
    // Folders left out of the search (--exclude), and each root walked on
    // its own file system only (--one-file-system).
    std::vector<std::string> excludePatterns;
    bool oneFileSystem = false;
    // Also what the search passed over without a problem: links with a
    // font's name, folders left out (--verbose; the dry run shows them too).
    bool verbose = false;
};

// Reads the options `search` and `revise` share about what is searched into
// `options`; ExitCode::Usage after a usage error, else Success.
struct ParsedArguments;
struct CommandSpec;
ExitCode ReadSearchScope(const ParsedArguments& args, const CommandSpec& command, UnattendedOptions& options,
                    Console& console);

ExitCode RunUnattended(const UnattendedOptions& options, Console& console);

}  // namespace kanafix::tool
