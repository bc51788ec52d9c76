// Shows the engine's progress reports on standard error: on a terminal two
// lines (the whole run, the current font) redrawn in place, elsewhere one
// plain line per report.
#pragma once

#include <iosfwd>
#include <string>

namespace kanafix::tool {

class ProgressPrinter {
public:
    ProgressPrinter(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}

    void Report(int overallPercent, int currentPercent, const char* line1, const char* line2);
    // A one-line status (such as the search's texts), redrawn in place on a
    // terminal and left out elsewhere.
    void Status(const char* text);
    // Leaves the lines drawn so far on the screen; the next report starts below.
    void Finish();

private:
    void ClearDrawn();

    std::ostream& err_;
    bool terminal_;
    int linesDrawn_ = 0;
    std::string lastLine1_;
};

}  // namespace kanafix::tool
