// The whole revision of an installed font with a revision file, in memory:
// the same load, record 13 carry-over and assembly the installed-font path
// runs. Input: an installed font and a revision file (see SplitPair).
#include "fuzz_support.h"
#include "revise/revise_in_memory.h"
#include "revise/revision_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kanafix;
    fuzz::Bytes font;
    fuzz::Bytes revision;
    fuzz::SplitPair(data, size, font, revision);
    // A revision file the reader accepts may lay out a revised font of up
    // to 2 GiB; the runs keep to smaller ones. One it refuses must be
    // refused by the whole revision too.
    revise::RevisionFile parsed;
    const bool readable = parsed.ReadFromBytes(revision);
    const uint32_t newFontLength = parsed.newFontLength;
    if (readable && newFontLength > fuzz::kLargestFuzzedFont) {
        return 0;
    }

    fuzz::Bytes revised = {0xEE};
    const revise::RevisionStatus status = revise::ReviseInMemory(font, revision, revised);
    fuzz::Check(readable || status == revise::kStatusFontUnusable || status == revise::kStatusRevisionUnreadable,
                "a revision file the reader refuses is never applied");
    switch (status) {
        case revise::kStatusOk:
            fuzz::Check(revised.size() == newFontLength, "the revised font has the length its revision gives");
            fuzz::Check(fuzz::FileWordSum(revised.data(), revised.size()) == fuzz::kFontSum,
                        "the revised font's checkSumAdjustment makes its sum 0xB1B0AFBA");
            break;
        case revise::kStatusFontUnusable:
        case revise::kStatusNotInstalled:
        case revise::kStatusRevisionUnreadable:
        case revise::kStatusNoNameTable:
        case revise::kStatusNoHeadTable:
            fuzz::Check(revised.empty(), "a failed revision gives no font");
            break;
        default:
            fuzz::Fail("the in-memory revision gives a status it has no cause for");
    }
    return 0;
}
