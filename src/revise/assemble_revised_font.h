// The assembly of the revised font: the revision file is read once and the
// revision core rebuilds every table of the loaded font into the revised
// image with the record 13 strings and the checksums.
#pragma once

#include "revise/font_source.h"
#include "revise/loaded_font.h"
#include "revise/progress_report.h"
#include "revise/revise_core.h"
#include "revise/revision_outcome.h"

namespace kanafix::revise {

// Reads the revision file (steps 40 and 55): with the pins of a signed
// manifest its length and SHA-256 are checked before it is parsed (7 with
// NotAsSigned when they differ). Then runs the revision core on `font`
// (steps 65 to 90). On 0, and on 6 requested at 90, `revised` holds the
// revised font; on any other status it is empty. `outcome` gets the fault,
// the tables the file patches and the revised font's facts.
RevisionStatus AssembleRevisedFont(const LoadedFont& font, const RevisionSource& revision,
                                   const ProgressReporter& progress, RevisedFont& revised,
                                   RevisionOutcome& outcome);

// Loads the font from `source` and assembles it with `revision`, without
// the eligibility test (a font and a revision file named by the user).
RevisionStatus MakeRevisedFont(FontSource& source, const RevisionSource& revision,
                               const ProgressReporter& progress, RevisedFont& revised,
                               RevisionOutcome& outcome);

}  // namespace kanafix::revise
