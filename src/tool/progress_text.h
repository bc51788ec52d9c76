// The engine's progress texts in the user's language: the engine reports
// in Japanese (the wizard's texts); an English reader gets the same report
// in English. A text the engine does not make passes unchanged.
#pragma once

#include <string>

#include "tool/console.h"

namespace kanafix::tool {

// A report's text in three pieces: the name put into it (a path or a file
// name, empty when none) between the words before and after it, so a
// narrow line can shorten the name and keep the words.
struct ProgressText {
    std::string before;
    std::string name;
    std::string after;

    std::string Whole() const { return before + name + after; }
};

ProgressText TranslateProgress(const Console& console, const std::string& text);

}  // namespace kanafix::tool
