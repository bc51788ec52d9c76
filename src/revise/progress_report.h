// The progress reports the engine makes while it revises one font: the step
// ids it reports, the figures of the whole run, and the wizard's wording of
// a report.
#pragma once

#include <string>

#include "revise/revision_status.h"
#include "texts/language.h"
#include "texts/progress_steps.h"

namespace kanafix::revise {

// The steps of one font, as the engine reports them.
constexpr texts::ProgressStep kStepOpening = texts::ProgressStep::Opening;
constexpr texts::ProgressStep kStepReading = texts::ProgressStep::Reading;
constexpr texts::ProgressStep kStepTagsRead = texts::ProgressStep::TagsRead;
constexpr texts::ProgressStep kStepWritingSerial = texts::ProgressStep::WritingSerial;
constexpr texts::ProgressStep kStepChecksum = texts::ProgressStep::Checksum;
constexpr texts::ProgressStep kStepCreating = texts::ProgressStep::Creating;
constexpr texts::ProgressStep kStepCopying = texts::ProgressStep::Copying;

// The file name of `path` without its folder and its extension (the part
// from the last dot on): "/fonts/N-QRZabc.otf" gives "N-QRZabc".
std::string BaseName(const std::string& path);

// A report as the wizard's progress window shows it: line 1 names the font
// by its full path, line 2 the step with the font's base name.
struct ProgressLines {
    std::string line1;
    std::string line2;
};
ProgressLines ProgressTexts(const ProgressEvent& event, texts::Language language = texts::Language::Japanese);

// Progress of the whole run when the current font is at `current` percent:
// fontIndex * 100 / fontCount + current / fontCount, each an integer
// division; and the same sum taken in floating point and then cut to an
// integer (the last steps of a font). A font count below 1 counts as 1.
int OverallPercent(int fontIndex, int fontCount, int current);
int OverallPercentFloating(int fontIndex, int fontCount, int current);

// Makes the reports of one font. Without a callback nothing is reported and
// no stop is ever requested.
class ProgressReporter {
public:
    ProgressReporter(const std::string& path, ProgressCallback callback, void* context,
                     int fontCount, int fontIndex);

    bool HasContext() const { return context_ != nullptr; }

    // Reports `step` with the integer overall figure; true when the callback
    // asks to stop.
    bool Step(int current, texts::ProgressStep step) const;
    // The same with the floating-point overall figure.
    bool StepFloating(int current, texts::ProgressStep step) const;

private:
    bool Send(int overall, int current, texts::ProgressStep step) const;

    ProgressCallback callback_;
    void* context_;
    int fontCount_;
    int fontIndex_;
    std::string path_;
};

}  // namespace kanafix::revise
