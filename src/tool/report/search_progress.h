// The search's progress as the tool shows it: one line redrawn in place on
// a terminal (the folder being walked, the folders walked and the fonts
// found so far); with `plainLines`, one line per report elsewhere. Ctrl-C
// stops the search.
#pragma once

#include <cstdint>

#include "catalog/revision_catalog.h"
#include "tool/report/progress_printer.h"

namespace kanafix::tool {

struct SearchProgress {
    Console& console;
    ProgressPrinter& printer;
    catalog::RevisionCatalog& catalogue;
    uint32_t foldersAtStart = catalog::CompletedFolderCount();
    bool plainLines = false;
};

// A catalog::SearchCallback; `context` is a SearchProgress.
int ReportSearchProgress(const catalog::SearchEvent& event, void* context);

}  // namespace kanafix::tool
