#include "revise/progress_report.h"

#include <cstdint>

#include "platform/paths.h"

namespace kanafix::revise {
namespace {

int EffectiveCount(int fontCount) {
    return fontCount < 1 ? 1 : fontCount;
}

}  // namespace

std::string BaseName(const std::string& path) {
    std::string name = platform::FileNameOf(path);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

std::string FillText(const char* format, const std::string& argument) {
    std::string text = format;
    const size_t at = text.find("%s");
    if (at != std::string::npos) {
        text.replace(at, 2, argument);
    }
    return text;
}

int OverallPercent(int fontIndex, int fontCount, int current) {
    const int64_t count = EffectiveCount(fontCount);
    return static_cast<int>(int64_t{fontIndex} * 100 / count + current / count);
}

int OverallPercentFloating(int fontIndex, int fontCount, int current) {
    const double count = EffectiveCount(fontCount);
    return static_cast<int>(fontIndex * 100.0 / count + current / count);
}

ProgressReporter::ProgressReporter(const std::string& path, ProgressCallback callback,
                                   void* context, int fontCount, int fontIndex)
    : callback_(callback),
      context_(context),
      fontCount_(fontCount),
      fontIndex_(fontIndex),
      line1_(FillText(kLineRevising, path)),
      baseName_(BaseName(path)) {}

bool ProgressReporter::Step(int current, const char* line2Format) const {
    return Send(OverallPercent(fontIndex_, fontCount_, current), current, line2Format);
}

bool ProgressReporter::StepFloating(int current, const char* line2Format) const {
    return Send(OverallPercentFloating(fontIndex_, fontCount_, current), current, line2Format);
}

bool ProgressReporter::Send(int overall, int current, const char* line2Format) const {
    if (callback_ == nullptr) {
        return false;
    }
    const std::string line2 = FillText(line2Format, baseName_);
    return callback_(overall, current, line1_.c_str(), line2.c_str(), context_) != 0;
}

}  // namespace kanafix::revise
