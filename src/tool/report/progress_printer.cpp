#include "tool/report/progress_printer.h"

#include <algorithm>
#include <ostream>

#include "tool/display_width.h"
#include "tool/report/progress_text.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

constexpr int kBarWidth = 20;
// Without a known width, lines are cut to the classic terminal's.
constexpr int kDefaultColumns = 80;

std::string Bar(int percent) {
    const int filled = std::clamp(percent, 0, 100) * kBarWidth / 100;
    return "[" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(kBarWidth - filled), '.') + "]";
}

std::string Percent(int percent) {
    std::string text = std::to_string(percent) + "%";
    return std::string(text.size() < 4 ? 4 - text.size() : 0, ' ') + text;
}

// A report's line as the user reads it: the control characters of file
// names escaped.
ProgressText Printable(ProgressText text) {
    text.before = PrintableText(text.before);
    text.name = PrintableText(text.name);
    text.after = PrintableText(text.after);
    return text;
}

// `prefix` then as much of `text` as the line has room for, shortened in
// the middle. The last column stays free: a line that fills it makes some
// terminals wrap.
std::string FitLine(const std::string& prefix, const std::string& text, int columns) {
    const int room = columns - 1 - DisplayWidth(prefix);
    if (room <= 0) {
        return CutToWidth(prefix, columns - 1);
    }
    return prefix + ShortenMiddle(text, room);
}

// The same for a report: the name in it is shortened first, so the words
// around it stay whole while they fit.
std::string FitLine(const std::string& prefix, const ProgressText& text, int columns) {
    const int words = DisplayWidth(text.before) + DisplayWidth(text.after);
    const int room = columns - 1 - DisplayWidth(prefix) - words;
    if (text.name.empty() || room < 8) {
        return FitLine(prefix, text.Whole(), columns);
    }
    return prefix + text.before + ShortenMiddle(text.name, room) + text.after;
}

}  // namespace

void ProgressPrinter::Draw(std::initializer_list<std::string> lines) {
    std::ostream& err = console_.err;
    for (int i = 0; i < linesDrawn_; ++i) {
        err << "\x1b[1A";
    }
    err << "\r";
    for (const std::string& line : lines) {
        err << "\x1b[2K" << line << "\n";
    }
    // Lines drawn before and not drawn now are cleared.
    for (int i = static_cast<int>(lines.size()); i < linesDrawn_; ++i) {
        err << "\x1b[2K\n";
    }
    for (int i = static_cast<int>(lines.size()); i < linesDrawn_; ++i) {
        err << "\x1b[1A";
    }
    err.flush();
    linesDrawn_ = static_cast<int>(lines.size());
}

void ProgressPrinter::Report(const revise::ProgressEvent& event) {
    if (quiet_) {
        return;
    }
    const ProgressText line1 = Printable(FontLine(console_, event));
    const ProgressText line2 = Printable(StepLine(console_, event));
    if (console_.errorIsTerminal) {
        const int width = console_.ErrorColumns();
        const int columns = width > 0 ? width : kDefaultColumns;
        Draw({FitLine(Bar(event.overallPercent) + Percent(event.overallPercent) + "  ", line1, columns),
              FitLine(Bar(event.currentPercent) + Percent(event.currentPercent) + "  ", line2, columns)});
        return;
    }
    if (!console_.progressLines) {
        return;
    }
    const std::string first = line1.Whole();
    if (lastLine1_ != first) {
        lastLine1_ = first;
        console_.err << lastLine1_ << "\n";
    }
    console_.err << Percent(event.overallPercent) << " " << Percent(event.currentPercent) << "  " << line2.Whole()
                 << "\n";
}

void ProgressPrinter::Search(const std::string& folder, size_t folders, size_t fonts) {
    if (quiet_ || !console_.errorIsTerminal) {
        return;
    }
    const int width = console_.ErrorColumns();
    const int columns = width > 0 ? width : kDefaultColumns;
    const std::string counts = Format(console_.Text(ToolText::SearchCounts), folders, fonts);
    Draw({FitLine(counts, folder, columns)});
}

void ProgressPrinter::Clear() {
    if (linesDrawn_ > 0) {
        Draw({});
    }
}

void ProgressPrinter::Finish() {
    linesDrawn_ = 0;
    lastLine1_.clear();
}

}  // namespace kanafix::tool
