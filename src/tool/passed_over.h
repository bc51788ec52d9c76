// The candidates the search passed over, told to the user: a file with a
// font's name that could not be read may be a font that still needs the
// revision; one that carries the font name with a fontRevision above the
// revision file's limit is already revised. Other files are other fonts and
// are not mentioned.
#pragma once

#include "catalog/revision_catalog.h"
#include "tool/console.h"
#include "tool/run_report.h"

namespace kanafix::tool {

void ReportPassedOver(const catalog::RevisionCatalog& catalogue, const Console& console, RunReport& report);

}  // namespace kanafix::tool
