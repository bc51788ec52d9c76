// The engine's load, record 13 carry-over and assembly run on bytes held in
// memory, without the temporary file or the installed file: the same code
// the per-font worker runs, for tools that must know what the engine will
// make of a font and a revision file.
#pragma once

#include <cstdint>
#include <vector>

#include "revise/revision_file.h"
#include "revise/revision_status.h"

namespace kanafix::revise {

// Revises `installedFont` with the revision file `revisionBytes`. On status 0
// `revisedFont` holds the revised font file; on any other status it is empty.
// Status 7 when the revision file cannot be parsed or lays the tables out
// in a way no sound font has (see otf/table_layout.h) or asks for a revised
// font larger than LargestRevisedFont. When `fault` is given it receives why
// the revision file was refused (None when it was not).
RevisionStatus ReviseInMemory(const std::vector<uint8_t>& installedFont,
                              const std::vector<uint8_t>& revisionBytes,
                              std::vector<uint8_t>& revisedFont, RevisionFault* fault = nullptr);

}  // namespace kanafix::revise
