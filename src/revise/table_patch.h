// Rebuilding one table of the revised font from its revision record,
// straight into its place in the revised image: a table without a patch
// block is carried over from the installed bytes, a patched one is built
// from its copy and insert operations. Every byte is written once, however
// many operations name it, so a table costs its padded length and a small
// amount per operation; only the bytes no operation writes are cleared.
#pragma once

#include <cstdint>
#include <span>

#include "otf/table_record.h"
#include "revise/revision_file.h"

namespace kanafix::revise {

// The length of the table `revision` rebuilds from `installed`: the
// installed length for a carried table (the record's own plays no part, so
// a revision file cannot size a table it leaves unchanged), the record's for
// a patched one.
uint32_t RebuiltLength(const otf::TableRecord& installed, const RevisionTableRecord& revision);

// True when every operation of a patched record stays inside the installed
// table and inside the new table's padded length, and both lengths can be
// padded (below 2^31 - 3). A carried record always fits.
bool RebuildFits(const otf::TableRecord& installed, const RevisionTableRecord& revision);

// Rebuilds the table into `target`: its first RebuiltLength bytes in the
// revised image, followed by as much of its padding as the image holds.
// Copies come first, then inserts, each in file order, so where targets
// overlap the later operation wins; bytes no operation writes, and the
// padding in the image, are zero. Returns the table's checksum for the
// revised directory: the sum of its padded extent as the rebuilding gives
// it (a carried table's own padding bytes from the installed file, bytes an
// operation writes into the padding), computed while the bytes are placed.
// `revision` must pass RebuildFits and `target` hold the rebuilt length.
uint32_t RebuildTable(const otf::TableRecord& installed, const RevisionTableRecord& revision,
                      std::span<uint8_t> target);

}  // namespace kanafix::revise
