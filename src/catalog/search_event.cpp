/*
 * Words a search report by filling its step's text with the event's folder.
 */
#include "catalog/search_event.h"

#include "texts/fill.h"

namespace kanafix::catalog {

std::string SearchText(const SearchEvent& event, texts::Language language) {
    return texts::FillText(texts::SearchStepText(event.step, language), std::string(event.folder));
}

}  // namespace kanafix::catalog
