// Every exit code of kanafix-tool with its one-line meaning: the table the
// help prints, and the message a JSON report gives when a command ends with
// a code and no message of its own.
#pragma once

#include <span>

#include "tool/console.h"

namespace kanafix::tool {

struct ExitCodeRow {
    int code;
    ToolText meaning;
};

// In ascending order of code.
std::span<const ExitCodeRow> ExitCodeTable();

// The meaning of `code` in the console's language; nullptr for a code the
// tool never gives.
const char* ExitCodeMeaning(const Console& console, int code);

}  // namespace kanafix::tool
