// The progress reports the engine makes while it revises one font: the
// texts of both lines and the figures of the whole run.
#pragma once

#include <string>

#include "revise/revision_status.h"

namespace kanafix::revise {

// line1 of every report, filled with the installed font's full path.
constexpr char kLineRevising[] = "%sの改訂をしています。";
// line2 of the steps; "%s" is filled with the installed font's base name.
constexpr char kStepOpening[] = "%sのファイルをオープンしています。";
constexpr char kStepReading[] = "%sのファイルを読み込んでいます。";
constexpr char kStepTagsRead[] = "タグデータを読み込みました。";
constexpr char kStepWritingSerial[] = "%sのファイルにシリアルナンバーを書き込んでいます。";
constexpr char kStepChecksum[] = "%sのファイルにチェックサムを再計算しています。";
constexpr char kStepCreating[] = "%sのファイルを作成しています。";
constexpr char kStepCopying[] = "テンポラリフォルダからファイルをコピーしています。";

// The file name of `path` without its folder and its extension (the part
// from the last dot on): "/fonts/N-QRZabc.otf" gives "N-QRZabc".
std::string BaseName(const std::string& path);

// `format` with its first "%s" replaced by `argument` (texts without "%s"
// are returned unchanged).
std::string FillText(const char* format, const std::string& argument);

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

    // Reports a step with the integer overall figure; true when the callback
    // asks to stop.
    bool Step(int current, const char* line2Format) const;
    // The same with the floating-point overall figure.
    bool StepFloating(int current, const char* line2Format) const;

private:
    bool Send(int overall, int current, const char* line2Format) const;

    ProgressCallback callback_;
    void* context_;
    int fontCount_;
    int fontIndex_;
    std::string line1_;
    std::string baseName_;
};

}  // namespace kanafix::revise
