#include "revise/revised_font_sink.h"

#include <new>

#include "revise/word_sum_check.h"

namespace kanafix::revise {
namespace {

// The file time every revised font gets: 1 December 2010, 00:00:00 local time.
platform::FileTime RevisedFontTime() {
    return platform::Machine().LocalTimeToFileTime(2010, 12, 1, 0, 0, 0);
}

}  // namespace

platform::FileStatus InstallSink::Put(std::span<const uint8_t> image, uint32_t wholeWordSum,
                                      platform::FileFailure& failure) {
    WordSumCheck check(wholeWordSum);
    return folder_.InstallFile(name_, image, RevisedFontTime(), expected_, check, failure);
}

platform::FileStatus TemporaryFileSink::Put(std::span<const uint8_t> image, uint32_t wholeWordSum,
                                            platform::FileFailure& failure) {
    WordSumCheck check(wholeWordSum);
    return platform::Files().WriteUnnamedTemporaryFile(platform::Machine().TempFolder(), image, check, failure);
}

platform::FileStatus OutputFileSink::Put(std::span<const uint8_t> image, uint32_t wholeWordSum,
                                         platform::FileFailure& failure) {
    (void)wholeWordSum;  // the atomic write reads nothing back
    (void)failure;
    return platform::Files().WriteFileAtomically(path_, image);
}

platform::FileStatus MemorySink::Put(std::span<const uint8_t> image, uint32_t wholeWordSum,
                                     platform::FileFailure& failure) {
    (void)wholeWordSum;
    (void)failure;
    try {
        out_.assign(image.begin(), image.end());
    } catch (const std::bad_alloc&) {
        return platform::FileStatus::ReadFailed;
    }
    return platform::FileStatus::Ok;
}

}  // namespace kanafix::revise
