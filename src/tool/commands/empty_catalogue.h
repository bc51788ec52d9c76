// Why the catalogue of revision files came out empty, told the same way by
// every command that needs one: the program's folder is unknown, the host
// folder cannot be read, or it holds no revision file.
#pragma once

#include "catalog/revision_catalog.h"
#include "tool/console.h"

namespace kanafix::tool {

// One error line of `command` on standard error.
void ReportEmptyCatalogue(const catalog::RevisionCatalog& catalogue, const char* command, Console& console);

}  // namespace kanafix::tool
