// What the search reports as it goes: a step id and the drive or folder it
// is at. A front end words the report; SearchText gives the wizard's words.
#pragma once

#include <string>
#include <string_view>

#include "texts/language.h"
#include "texts/progress_steps.h"

namespace kanafix::catalog {

struct SearchEvent {
    texts::SearchStep step = texts::SearchStep::WalkingFolder;
    std::string_view folder;  // the drive's root or the folder's path
};

// (report, context) -> nonzero to stop the search.
using SearchCallback = int (*)(const SearchEvent& event, void* context);

// The report as the wizard's search window shows it: "<folder>を検索しています。"
// and "<root>ドライブを検索しました。" in Japanese.
std::string SearchText(const SearchEvent& event, texts::Language language = texts::Language::Japanese);

}  // namespace kanafix::catalog
