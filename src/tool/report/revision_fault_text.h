// Why the engine refused a revision file, in the user's language.
#pragma once

#include "revise/revision_file.h"
#include "tool/console.h"

namespace kanafix::tool {

// One short clause ("a table lies over the directory or another table");
// null for RevisionFault::None.
const char* RevisionFaultText(const Console& console, revise::RevisionFault fault);

}  // namespace kanafix::tool
