// A table of texts by id, in English and Japanese: one row per value of an
// enum, in the enum's order, checked when the program is compiled, and the
// lookup of a row's text in a language.
#pragma once

#include <cstddef>
#include <iterator>

#include "texts/language.h"

namespace kanafix::texts {

template <typename Id>
struct Worded {
    Id id;
    const char* english;
    const char* japanese;
};

// True when `table` has one row for each id below `end`, in the ids' order
// (so that an id indexes its row).
template <typename Table, typename Id>
constexpr bool InIdOrder(const Table& table, Id end) {
    if (std::size(table) != static_cast<std::size_t>(end)) {
        return false;
    }
    for (std::size_t i = 0; i < std::size(table); ++i) {
        if (static_cast<std::size_t>(table[i].id) != i) {
            return false;
        }
    }
    return true;
}

// The text of `id` in `language`; "" for an id past the table.
template <typename Id, std::size_t N>
const char* WordsOf(const Worded<Id> (&table)[N], Id id, Language language) {
    const auto index = static_cast<std::size_t>(id);
    if (index >= N) {
        return "";
    }
    return language == Language::Japanese ? table[index].japanese : table[index].english;
}

}  // namespace kanafix::texts
