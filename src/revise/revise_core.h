// The revision core: one loaded installed font and one parsed
// revision file in; the revised font image, its status and its word sum out.
// It reads no file and writes none; where the font comes from and where the
// revised image goes are the sources and sinks of the per-font worker.
//
// The checks of a revision file against the installed font it is applied to
// (one record per installed table and directory slot, each table inside the
// revised font, on its 4-byte boundary and apart from the others, a revised
// font no larger than LargestRevisedFont, operations inside their tables)
// live here, in CheckRevisionAgainstFont and RebuildFits. Checks of a
// revision file alone live in its reader (revision_file.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <optional>

#include "manifest/manifest.h"
#include "revise/byte_buffer.h"
#include "revise/loaded_font.h"
#include "revise/progress_report.h"
#include "revise/revision_file.h"
#include "revise/revision_status.h"

namespace kanafix::revise {

// The revised font: the image and the sum of its whole big-endian words
// (what reading the written file back must find).
struct RevisedFont {
    ByteBuffer image;
    uint32_t wholeWordSum = 0;
    // Its first head table's fontRevision.
    std::optional<uint32_t> fontRevision;
    // The whole font sums to the checksum magic number.
    bool verifies = false;
};

// Builds the revised font of `font` with `revision`: the tables rebuilt
// straight into an image of newFontLength bytes allocated once (only the
// gaps between the tables cleared), their checksums taken while they are
// placed, the record 13 strings written, the checksums recomputed, then the
// report at 90. On 0, and on 6 requested at 90, `revised` holds the complete
// font with its fontRevision and whether its checksums hold; on any other
// status it is empty. 1 or 7 with `fault` set when the
// revision does not fit the font, 2 without memory, 6, 8 or 9.
// With `pins` (a signed host folder's), the revision file and then the
// finished image are checked against them before the report at 90: 7 with
// NotAsSigned for another revision file, 1 with ResultNotAsSigned when a
// pinned table of the result differs (the installed copy does not fit), 2
// when the system's hash cannot be used; `revised` is then empty.
RevisionStatus ReviseInstalledFont(const LoadedFont& font, const RevisionFile& revision,
                                   const ProgressReporter& progress, RevisedFont& revised,
                                   RevisionFault& fault, const manifest::RevisionPins* pins = nullptr);

// The checks of `revision` against `font`, made before anything it sizes is
// allocated. 0 with the record of each directory slot in `bySlot` and the
// installed table it rebuilds in `installedBySlot`; else 1 or 7 with `fault`
// set.
RevisionStatus CheckRevisionAgainstFont(const LoadedFont& font, const RevisionFile& revision,
                                        std::vector<const RevisionTableRecord*>& bySlot,
                                        std::vector<size_t>& installedBySlot, RevisionFault& fault);

}  // namespace kanafix::revise
