/*
 * Holds the table of exit codes with their meanings and turns engine statuses and output failures
 * into the code the process ends with. The help table and the lookup of a single meaning read the
 * same rows, so they cannot disagree. The final check replaces a command's code when its output
 * did not get through.
 */
#include "tool/exit_codes.h"

#include <iterator>
#include <ostream>

namespace kanafix::tool {
namespace {

// Keep the rows in ascending order of code, as the header promises; a code without a row here has
// no meaning to look up.
constexpr ExitCodeRow kRows[] = {
    {ExitCode::Success, ToolText::ExitSuccess},
    {ExitCode::FontUnusable, ToolText::ExitFontUnusable},
    {ExitCode::NotInstalled, ToolText::ExitNotInstalled},
    {ExitCode::ChecksumMismatch, ToolText::ExitChecksumMismatch},
    {ExitCode::Stopped, ToolText::ExitStopped},
    {ExitCode::RevisionUnreadable, ToolText::ExitRevisionUnreadable},
    {ExitCode::NoNameTable, ToolText::ExitNoNameTable},
    {ExitCode::NoHeadTable, ToolText::ExitNoHeadTable},
    {ExitCode::VersionQueryFailed, ToolText::ExitVersionQueryFailed},
    {ExitCode::UnsupportedSystem, ToolText::ExitUnsupportedSystem},
    {ExitCode::NoRights, ToolText::ExitNoRights},
    {ExitCode::NoRevisionFiles, ToolText::ExitNoRevisionFiles},
    {ExitCode::NoFontsFound, ToolText::ExitNoFontsFound},
    {ExitCode::NotConfirmed, ToolText::ExitNotConfirmed},
    {ExitCode::AnotherRun, ToolText::ExitAnotherRun},
    {ExitCode::UnreadableCandidates, ToolText::ExitUnreadableCandidates},
    {ExitCode::SkippedFonts, ToolText::ExitSkippedFonts},
    {ExitCode::HostRefused, ToolText::ExitHostRefused},
    {ExitCode::HostFileProblem, ToolText::ExitHostFileProblem},
    {ExitCode::FontsFailed, ToolText::ExitFontsFailed},
    {ExitCode::OutputFailed, ToolText::ExitOutputFailed},
    {ExitCode::Usage, ToolText::ExitUsage},
};

}  // namespace

ExitCode ExitCodeOfStatus(revise::RevisionStatus status) {
    switch (status) {
        case revise::kStatusOk:
            return ExitCode::Success;
        case revise::kStatusFontUnusable:
            return ExitCode::FontUnusable;
        case revise::kStatusNotInstalled:
            return ExitCode::NotInstalled;
        case revise::kStatusStopped:
            return ExitCode::Stopped;
        case revise::kStatusRevisionUnreadable:
            return ExitCode::RevisionUnreadable;
        case revise::kStatusNoNameTable:
            return ExitCode::NoNameTable;
        case revise::kStatusNoHeadTable:
            return ExitCode::NoHeadTable;
        default:
            return ExitCode::NotInstalled;  // the engine gives no other status
    }
}

// The span points at a constant array with static lifetime, so callers may keep it.
std::span<const ExitCodeRow> ExitCodeTable() {
    return kRows;
}

const char* ExitCodeMeaning(const Console& console, ExitCode code) {
    for (const ExitCodeRow& row : kRows) {
        if (row.code == code) {
            return console.Text(row.meaning);
        }
    }
    return nullptr;
}

// Stream errors stick, so a write that failed early in the command still shows here after the
// flush. The replacement applies to failure codes too: a command that returned 22 ends with 25
// when its output was lost.
ExitCode CheckedExitCode(Console& console, ExitCode code) {
    console.out.flush();
    console.err.flush();
    if (console.out.good() && console.err.good()) {
        return code;
    }
    // A stream in a failed state discards what it is given, so the state is cleared before the
    // last message is tried.
    console.err.clear();
    console.err << console.Text(ToolText::OutputNotWritten);
    console.err.flush();
    return ExitCode::OutputFailed;
}

}  // namespace kanafix::tool
