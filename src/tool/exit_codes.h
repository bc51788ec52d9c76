// Every exit code of kanafix-tool with its one-line meaning: the table the
// help prints, and the message a JSON report gives when a command ends with
// a code and no message of its own.
#pragma once

#include <span>

#include "tool/console.h"

namespace kanafix::tool {

// Standard output or error could not be written (or flushed).
constexpr int kExitOutputFailed = 25;

struct ExitCodeRow {
    int code;
    ToolText meaning;
};

// In ascending order of code.
std::span<const ExitCodeRow> ExitCodeTable();

// The meaning of `code` in the console's language; nullptr for a code the
// tool never gives.
const char* ExitCodeMeaning(const Console& console, int code);

// The code the process ends with once a command has returned `code`: its
// standard output is flushed, and when that or any earlier write to standard
// output or error failed, the output is not what the command meant to give,
// so the process says so on standard error (where it still can) and ends
// with kExitOutputFailed instead.
int CheckedExitCode(Console& console, int code);

}  // namespace kanafix::tool
