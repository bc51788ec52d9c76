// The wizard's run without a window: the shared revision run (catalogue,
// environment checks, search, one revision per found font, a closing
// statement) shown on the console, with the list of found fonts, a
// confirmation and backups. Used by `kanafix-tool revise`; the console is
// passed in so tests can drive it.
#pragma once

#include <string>
#include <vector>

#include "tool/console.h"

namespace kanafix::tool {

// Exit codes of refusals; a revision run that was stopped exits with 6, one
// that ran to its end with 0 or one of the codes below.
constexpr int kExitVersionQueryFailed = 10;  // message 109
constexpr int kExitUnsupportedSystem = 11;   // message 110
constexpr int kExitNoRights = 12;            // message 111
constexpr int kExitNoRevisionFiles = 13;     // message 112
constexpr int kExitNoFontsFound = 14;        // message 108
constexpr int kExitNotConfirmed = 15;        // declined, or no terminal and no --yes
// Every found font was revised, but candidates the search could not read
// were left out: they may be fonts that still need the revision.
constexpr int kExitUnreadableCandidates = 20;
// Every other found font was revised, but some found fonts were skipped:
// after the search they could not be opened, had been replaced or no
// longer passed the eligibility test. They may still need the revision.
constexpr int kExitSkippedFonts = 21;
// Some found fonts failed (each is reported with its status and reason and
// was left as it was); the run went on with the others.
constexpr int kExitFontsFailed = 24;
// Another run (the wizard or `revise`) holds the machine's run lock.
constexpr int kExitAnotherRun = 17;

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
// `options`; 64 after a usage error, else 0.
struct ParsedArguments;
struct CommandSpec;
int ReadSearchScope(const ParsedArguments& args, const CommandSpec& command, UnattendedOptions& options,
                    Console& console);

int RunUnattended(const UnattendedOptions& options, Console& console);

}  // namespace kanafix::tool
