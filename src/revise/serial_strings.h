// The passes over a placed revised image: the installed record 13 strings
// written into its name table, then the head table's checksum and the
// font-wide checkSumAdjustment. Each reports its step before it writes.
#pragma once

#include <cstdint>
#include <span>

#include "otf/font_view.h"
#include "revise/progress_report.h"
#include "revise/revision_status.h"

namespace kanafix::revise {

// Writes the record 13 strings (`macSerial` and `winSerial`, kSerialSize
// bytes each) into the name table of `newImage` and recomputes its
// checksum. 0, 6 or 8 (no usable name table).
RevisionStatus WriteSerialStrings(std::span<uint8_t> newImage, const uint8_t* macSerial,
                                  const uint8_t* winSerial, const ProgressReporter& progress);
// The same with `view`, the parsed directory of `newImage`.
RevisionStatus WriteSerialStrings(std::span<uint8_t> newImage, const otf::FontView& view,
                                  const uint8_t* macSerial, const uint8_t* winSerial,
                                  const ProgressReporter& progress);

// Recomputes the head table's checksum and checkSumAdjustment in `newImage`;
// `imageWordSum` receives the word sum of the finished image (a final
// partial word padded with zeros). 0, 6 or 9 (no usable head table).
RevisionStatus AdjustChecksum(std::span<uint8_t> newImage, const ProgressReporter& progress,
                              uint32_t& imageWordSum);
// The same with `view`, the parsed directory of `newImage`.
RevisionStatus AdjustChecksum(std::span<uint8_t> newImage, const otf::FontView& view,
                              const ProgressReporter& progress, uint32_t& imageWordSum);

}  // namespace kanafix::revise
