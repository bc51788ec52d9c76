// Shows progress on standard error. On a terminal: the engine's two lines
// (the whole run, the current font) or the search's one line, redrawn in
// place and cut to the terminal's width as it is at each redraw, so nothing
// wraps. Elsewhere: one plain line per engine report when the console asks
// for progress lines (--progress), and nothing for the search. Quiet:
// nothing at all.
#pragma once

#include <cstddef>
#include <string>

#include "revise/revision_status.h"
#include "tool/console.h"

namespace kanafix::tool {

class ProgressPrinter {
public:
    explicit ProgressPrinter(Console& console, bool quiet = false) : console_(console), quiet_(quiet) {}

    // One report of the engine, in the user's language.
    void Report(const revise::ProgressEvent& event);
    // The search's line: the folder being walked, folders walked and fonts
    // found so far.
    void Search(const std::string& folder, size_t folders, size_t fonts);
    // Erases the lines drawn in place, so a message can take their place.
    void Clear();
    // Leaves what was drawn on the screen; the next report starts below.
    void Finish();

private:
    // Redraws `lines` in place of the lines drawn before.
    void Draw(std::initializer_list<std::string> lines);

    Console& console_;
    bool quiet_;
    int linesDrawn_ = 0;
    std::string lastLine1_;
};

}  // namespace kanafix::tool
