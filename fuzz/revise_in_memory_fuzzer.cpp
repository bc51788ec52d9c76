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
    // One the reader refuses must be refused by the whole revision too.
    // Every size either file declares is taken as it stands: the engine
    // bounds the revised font by its inputs, and the memory it used for
    // both steps together is checked against them.
    const fuzz::PeakMemory memory;
    revise::RevisionFile parsed;
    const bool readable = parsed.ReadFromBytes(revision);
    const uint32_t newFontLength = parsed.newFontLength;

    fuzz::Bytes revised = {0xEE};
    const revise::RevisionStatus status = revise::ReviseInMemory(font, revision, revised);
    fuzz::CheckMemory(memory, font.size() + revision.size());
    fuzz::Check(readable || status == revise::kStatusFontUnusable || status == revise::kStatusRevisionUnreadable,
                "a revision file the reader refuses is never applied");
    switch (status) {
        case revise::kStatusOk:
            fuzz::Check(revised.size() == newFontLength, "the revised font has the length its revision gives");
            fuzz::Check(revised.size() <= revise::LargestRevisedFont(font.size(), revision.size()),
                        "the revised font is no larger than its inputs and the allowed zero tail");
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
