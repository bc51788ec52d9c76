// The engine's progress reports in the user's language, each line in three
// pieces so a narrow line can shorten the name and keep the words.
#pragma once

#include <string>

#include "revise/revision_status.h"
#include "tool/console.h"

namespace kanafix::tool {

// A line's text: the name put into it (a path or a file name, empty when
// none) between the words before and after it.
struct ProgressText {
    std::string before;
    std::string name;
    std::string after;

    std::string Whole() const { return before + name + after; }
};

// Line 1 of a report: the font being revised, by its full path.
ProgressText FontLine(const Console& console, const revise::ProgressEvent& event);
// Line 2: the step, with the font's base name where the step names it.
ProgressText StepLine(const Console& console, const revise::ProgressEvent& event);

}  // namespace kanafix::tool
