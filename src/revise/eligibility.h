// Whether an installed font may be revised with a revision file: an
// OpenType CFF font whose head fontRevision is within the revision file's
// limit and whose fifth name record reads the revision file's font name.
// The test keeps no state; the search runs it on each candidate file.
#pragma once

#include <cstdint>
#include <span>

#include "revise/loaded_font.h"
#include "platform/platform.h"

namespace kanafix::revise {

// What the eligibility test made of a candidate file.
enum class Eligibility {
    Eligible,
    OtherFont,       // not an OpenType CFF font, or another font
    AboveLimit,      // the font's name, with a fontRevision above the limit: already revised
    Unreadable,      // it could not be read as far as the test needed
};

struct EligibilityVerdict {
    Eligibility result = Eligibility::OtherFont;
    uint32_t fontRevision = 0;    // for AboveLimit
    platform::FileFailure failure;  // for Unreadable: why
};

// The test on a file already open. Reads only the offset table, the
// directory, the head table and the name table.
EligibilityVerdict TestEligibility(platform::ReadableFile& file, const char* fontName,
                                   uint32_t versionLimit);

// What an eligible candidate may cost is bounded by what a real copy of the
// font is. Every installed table goes into the revised font, whole when it
// is carried, rebuilt when it is patched; so a copy the revision file was
// made for is of the order of the revised font. A candidate larger than
// kCandidateSizeFactor times the revised font's length (newFontLength) plus
// kCandidateSizeMargin, or with holes (a sparse file, which reads as far
// more than it costs its owner's disk), is passed over unread beyond the
// eligibility test.
constexpr uint64_t kCandidateSizeFactor = 4;
constexpr uint64_t kCandidateSizeMargin = uint64_t{1} << 20;

constexpr uint64_t LargestUsefulCandidate(uint32_t newFontLength) {
    return kCandidateSizeFactor * newFontLength + kCandidateSizeMargin;
}

enum class CandidateCost {
    Bounded,
    Outsized,  // larger than LargestUsefulCandidate
    Sparse,    // the file has holes
};

// The bound on an eligible candidate open as `file`, for a revision file
// whose revised font has `newFontLength` bytes. Reads no byte of the file.
CandidateCost TestCandidateCost(platform::ReadableFile& file, uint32_t newFontLength);

// The eligibility test on a loaded font, over its view and name table (the
// re-test before it is revised). False for a view whose parse failed.
bool IsEligibleFont(const LoadedFont& font, const char* fontName, uint32_t versionLimit);

// The head and name tests of one 16-byte directory entry of `image`: 1 when
// it is a head table whose fontRevision is within `versionLimit`, or a name
// table whose fifth record reads `fontName`; else 0.
int TestHeadRecord(std::span<const uint8_t> image, std::span<const uint8_t> directoryEntry, uint32_t versionLimit);
int TestNameRecord(std::span<const uint8_t> image, std::span<const uint8_t> directoryEntry, const char* fontName);

}  // namespace kanafix::revise
