/*
 * Passes a revised image to the platform layer together with a check built from the expected word
 * sum, either to replace the installed font in its held folder or to fill an unnamed temporary
 * file, and returns the platform's status as it came.
 */
#include "revise/revised_font_sink.h"

#include "revise/word_sum_check.h"

namespace kanafix::revise {
namespace {

// The file time every revised font gets: 1 December 2010, 00:00:00 local time.
platform::FileTime RevisedFontTime() {
    // Read as local time, so the absolute time differs between time zones.
    return platform::Machine().LocalTimeToFileTime(2010, 12, 1, 0, 0, 0);
}

}  // namespace

platform::FileStatus InstallSink::Put(std::span<const uint8_t> image, uint32_t wholeWordSum,
                                      const InstalledPlace& installed, platform::FileFailure& failure) {
    WordSumCheck check(wholeWordSum);
    return installed.folder.InstallFile(installed.name, image, RevisedFontTime(), installed.identity, check,
                                        failure);
}

platform::FileStatus TemporaryFileSink::Put(std::span<const uint8_t> image, uint32_t wholeWordSum,
                                            const InstalledPlace& /*installed*/, platform::FileFailure& failure) {
    WordSumCheck check(wholeWordSum);
    return platform::Files().WriteUnnamedTemporaryFile(platform::Machine().TempFolder(), image, check, failure);
}

}  // namespace kanafix::revise
