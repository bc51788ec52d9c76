// Every exit code of kanafix-tool with its one-line meaning: the table the
// help prints, and the message a JSON report gives when a command ends with
// a code and no message of its own.
#pragma once

#include <span>

#include "revise/revision_status.h"
#include "tool/console.h"

namespace kanafix::tool {

// Every code a command of the tool ends with; commands return these and
// nothing else, and each has its row in the table below (exit_codes.cpp),
// which the help, the README, the man page and README_ja.txt list.
enum class ExitCode : int {
    Success = 0,
    FontUnusable = 1,         // also a file `inspect`, `probe`, `build` or `seal` cannot use
    NotInstalled = 2,         // also a font `restore` did not put back
    ChecksumMismatch = 3,     // `inspect`
    Stopped = 6,              // a stop was requested; `search`: the list is partial
    RevisionUnreadable = 7,
    NoNameTable = 8,
    NoHeadTable = 9,
    VersionQueryFailed = 10,  // message 109
    UnsupportedSystem = 11,   // message 110
    NoRights = 12,            // message 111
    NoRevisionFiles = 13,     // message 112
    NoFontsFound = 14,        // message 108
    NotConfirmed = 15,        // declined, or no terminal and no --yes
    AnotherRun = 17,          // another run (the wizard or `revise`) holds the machine's run lock
    // Every found font was revised, but candidates the search could not read
    // were left out: they may be fonts that still need the revision.
    UnreadableCandidates = 20,
    // Every other found font was revised, but some were skipped: after the
    // search they could not be opened, had been replaced or no longer passed
    // the eligibility test. They may still need the revision.
    SkippedFonts = 21,
    // The host folder's manifest or signature was refused (or a build that
    // requires one found none): no revision file of it is used.
    HostRefused = 22,
    // The folder is signed, but a revision file is not as its manifest lists
    // it (not listed, changed, unreadable or missing): verify, and search and
    // revise even when other fonts were revised.
    HostFileProblem = 23,
    // Some found fonts failed (each is reported with its status and reason
    // and was left as it was); the run went on with the others.
    FontsFailed = 24,
    OutputFailed = 25,        // standard output or error could not be written
    Usage = 64,               // wrong arguments (the usage code of sysexits)
};

// The number the process ends with.
constexpr int ExitValue(ExitCode code) {
    return static_cast<int>(code);
}

// The exit code of a command that ends with the engine's status for one font
// (the statuses share their numbers with the codes).
ExitCode ExitCodeOfStatus(revise::RevisionStatus status);

struct ExitCodeRow {
    ExitCode code;
    ToolText meaning;
};

// In ascending order of code.
std::span<const ExitCodeRow> ExitCodeTable();

// The meaning of `code` in the console's language; nullptr for a code the
// tool never gives.
const char* ExitCodeMeaning(const Console& console, ExitCode code);

// The code the process ends with once a command has returned `code`: its
// standard output is flushed, and when that or any earlier write to standard
// output or error failed, the output is not what the command meant to give,
// so the process says so on standard error (where it still can) and ends
// with ExitCode::OutputFailed instead.
ExitCode CheckedExitCode(Console& console, ExitCode code);

}  // namespace kanafix::tool
