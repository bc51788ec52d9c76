/*
 * Turns one font's percentage into a figure for the whole run and hands both to the callback,
 * whose non-zero answer asks the caller to stop. The display wording is built separately, from the
 * event alone.
 */
#include "revise/progress_report.h"

#include <cstdint>

#include "platform/paths.h"
#include "texts/fill.h"

namespace kanafix::revise {
namespace {

int EffectiveCount(int fontCount) {
    // Keeps the divisions by the count from dividing by zero.
    return fontCount < 1 ? 1 : fontCount;
}

}  // namespace

std::string BaseName(const std::string& path) {
    std::string name = platform::FileNameOf(path);
    const size_t dot = name.find_last_of('.');
    // A leading dot counts too: ".otf" gives an empty name.
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

ProgressLines ProgressTexts(const ProgressEvent& event, texts::Language language) {
    const std::string path(event.fontPath);
    return {texts::FillText(texts::RevisingFontText(language), path),
            texts::FillText(texts::ProgressStepText(event.step, language), BaseName(path))};
}

int OverallPercent(int fontIndex, int fontCount, int current) {
    const int64_t count = EffectiveCount(fontCount);
    // Each quotient is cut before the sum: index 1 of 7 at 90 gives 14 + 12 = 26. The 64-bit
    // product cannot overflow.
    return static_cast<int>(int64_t{fontIndex} * 100 / count + current / count);
}

int OverallPercentFloating(int fontIndex, int fontCount, int current) {
    const double count = EffectiveCount(fontCount);
    // Cut only once, after the sum: the same case gives 14.29 + 12.86, so 27.
    return static_cast<int>(fontIndex * 100.0 / count + current / count);
}

ProgressReporter::ProgressReporter(const std::string& path, ProgressCallback callback,
                                   void* context, int fontCount, int fontIndex)
    : callback_(callback), context_(context), fontCount_(fontCount), fontIndex_(fontIndex), path_(path) {}

bool ProgressReporter::Step(int current, texts::ProgressStep step) const {
    return Send(OverallPercent(fontIndex_, fontCount_, current), current, step);
}

bool ProgressReporter::StepFloating(int current, texts::ProgressStep step) const {
    return Send(OverallPercentFloating(fontIndex_, fontCount_, current), current, step);
}

bool ProgressReporter::Send(int overall, int current, texts::ProgressStep step) const {
    if (callback_ == nullptr) {
        return false;
    }
    return callback_(ProgressEvent{overall, current, step, path_}, context_) != 0;
}

}  // namespace kanafix::revise
