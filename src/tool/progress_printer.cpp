/*
 * Draws progress on a stream, either redrawn in place with terminal escape sequences or as plain
 * lines. Redrawing depends on linesDrawn_ matching the line breaks last written, so both drawing
 * methods call ClearDrawn first and set the count afterwards.
 */
#include "tool/progress_printer.h"

#include <algorithm>
#include <ostream>

namespace kanafix::tool {
namespace {

constexpr int kBarWidth = 30;

// Integer division rounds down: 50 percent fills 15 of 30 cells and 99 fills 29, so the bar is
// full only from 100. Clamping keeps both string lengths from going negative.
std::string Bar(int percent) {
    const int filled = std::clamp(percent, 0, 100) * kBarWidth / 100;
    return "[" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(kBarWidth - filled), '.') + "]";
}

// Pads to four characters, so 7% and 100% end in the same column.
std::string Percent(int percent) {
    std::string text = std::to_string(percent) + "%";
    return std::string(text.size() < 4 ? 4 - text.size() : 0, ' ') + text;
}

const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

void ProgressPrinter::ClearDrawn() {
    // Move to the start of the first drawn line; each line is cleared as it
    // is drawn again.
    for (int i = 0; i < linesDrawn_; ++i) {
        err_ << "\x1b[1A";
    }
    err_ << "\r";
    linesDrawn_ = 0;
}

void ProgressPrinter::Report(int overallPercent, int currentPercent, const char* line1,
                             const char* line2) {
    if (terminal_) {
        ClearDrawn();
        err_ << "\x1b[2K" << Bar(overallPercent) << Percent(overallPercent) << "  " << OrEmpty(line1)
             << "\n";
        err_ << "\x1b[2K" << Bar(currentPercent) << Percent(currentPercent) << "  " << OrEmpty(line2)
             << "\n";
        err_.flush();
        linesDrawn_ = 2;
        return;
    }
    // The first line is repeated only when it changes, to keep logs short.
    if (lastLine1_ != OrEmpty(line1)) {
        lastLine1_ = OrEmpty(line1);
        err_ << lastLine1_ << "\n";
    }
    err_ << Percent(overallPercent) << " " << Percent(currentPercent) << "  " << OrEmpty(line2) << "\n";
}

void ProgressPrinter::Status(const char* text) {
    if (!terminal_) {
        return;
    }
    ClearDrawn();
    err_ << "\x1b[2K" << OrEmpty(text) << "\n";
    err_.flush();
    linesDrawn_ = 1;
}

void ProgressPrinter::Finish() {
    // With the count at zero the next drawing does not move up over these lines.
    linesDrawn_ = 0;
    lastLine1_.clear();
}

}  // namespace kanafix::tool
