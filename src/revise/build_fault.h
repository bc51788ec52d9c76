// Why the builder made no revision file: a kind with the facts it names
// (which font, a table tag, the font name, numbers), worded in a language
// only when it is shown.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "texts/build_faults.h"
#include "texts/language.h"

namespace kanafix::revise {

using texts::BuildFaultKind;

// The two fonts the builder compares: the installed font and its revised form.
enum class BuildFont : uint8_t { Old, New };

struct BuildFault {
    BuildFaultKind kind = BuildFaultKind::None;
    BuildFont font = BuildFont::Old;  // the font the text names first; the other one second
    std::array<uint8_t, 4> tag{};     // the table named (or the file's first four bytes)
    std::string fontName;             // the font name given, when it is at fault
    std::array<int64_t, 6> numbers{};  // in the order of the kind's text

    bool Failed() const { return kind != BuildFaultKind::None; }
};

// A fault of `kind` about `font`, with `numbers` in the order of its text.
BuildFault MakeBuildFault(BuildFaultKind kind, BuildFont font, std::initializer_list<int64_t> numbers = {});

// The fault as one sentence in `language`, the fonts called by their labels.
std::string BuildFaultMessage(const BuildFault& fault, const std::string& oldLabel, const std::string& newLabel,
                              texts::Language language);

}  // namespace kanafix::revise
