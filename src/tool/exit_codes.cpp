#include "tool/exit_codes.h"

#include <iterator>
#include <ostream>

namespace kanafix::tool {
namespace {

constexpr ExitCodeRow kRows[] = {
    {0, ToolText::ExitSuccess},
    {1, ToolText::ExitFontUnusable},
    {2, ToolText::ExitNotInstalled},
    {3, ToolText::ExitChecksumMismatch},
    {6, ToolText::ExitStopped},
    {7, ToolText::ExitRevisionUnreadable},
    {8, ToolText::ExitNoNameTable},
    {9, ToolText::ExitNoHeadTable},
    {10, ToolText::ExitVersionQueryFailed},
    {11, ToolText::ExitUnsupportedSystem},
    {12, ToolText::ExitNoRights},
    {13, ToolText::ExitNoRevisionFiles},
    {14, ToolText::ExitNoFontsFound},
    {15, ToolText::ExitNotConfirmed},
    {17, ToolText::ExitAnotherRun},
    {20, ToolText::ExitUnreadableCandidates},
    {21, ToolText::ExitSkippedFonts},
    {22, ToolText::ExitHostRefused},
    {23, ToolText::ExitHostFileProblem},
    {24, ToolText::ExitFontsFailed},
    {25, ToolText::ExitOutputFailed},
    {64, ToolText::ExitUsage},
};

}  // namespace

std::span<const ExitCodeRow> ExitCodeTable() {
    return kRows;
}

const char* ExitCodeMeaning(const Console& console, int code) {
    for (const ExitCodeRow& row : kRows) {
        if (row.code == code) {
            return console.Text(row.meaning);
        }
    }
    return nullptr;
}

int CheckedExitCode(Console& console, int code) {
    console.out.flush();
    console.err.flush();
    if (console.out.good() && console.err.good()) {
        return code;
    }
    console.err.clear();
    console.err << console.Text(ToolText::OutputNotWritten);
    console.err.flush();
    return kExitOutputFailed;
}

}  // namespace kanafix::tool
