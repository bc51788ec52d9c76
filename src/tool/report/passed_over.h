// The candidates the search passed over, told to the user: a file with a
// font's name that could not be read may be a font that still needs the
// revision; one that carries the font name with a fontRevision above the
// revision file's limit is already revised; one that would be revised but
// costs more than any real copy of the font (far larger than the revised
// font, or a file with holes) is passed over with its reason. Other files
// are other fonts and are not mentioned. Folders the search did not enter are told too: they
// may hold such fonts.
#pragma once

#include <string>

#include "catalog/revision_catalog.h"
#include "tool/console.h"
#include "tool/report/run_report.h"

namespace kanafix::tool {

// What a recorded failure to read says: the system's reason in the user's
// language where it gave an error number.
std::string FailureReason(const Console& console, const platform::FileFailure& failure);

// Why the catalogue left a revision file out, for its message.
std::string RevisionFileRefusal(const Console& console,
                                const catalog::RevisionCatalog::RefusedRevisionFile& file);

void ReportPassedOver(const catalog::RevisionCatalog& catalogue, const catalog::SearchResult& search,
                      const Console& console, RunReport& report);

}  // namespace kanafix::tool
