/*
 * Keeps a builder failure as plain facts until it is shown: one function packs the kind, font and
 * numbers, the other picks the text for that kind and language and fills it in.
 */
#include "revise/build_fault.h"

#include <algorithm>
#include <vector>

#include "texts/fill.h"
#include "texts/format_text.h"

namespace kanafix::revise {

BuildFault MakeBuildFault(BuildFaultKind kind, BuildFont font, std::initializer_list<int64_t> numbers) {
    BuildFault fault;
    fault.kind = kind;
    fault.font = font;
    // Numbers beyond the sixth are dropped, and those not given stay 0.
    std::copy_n(numbers.begin(), std::min(numbers.size(), fault.numbers.size()), fault.numbers.begin());
    return fault;
}

std::string BuildFaultMessage(const BuildFault& fault, const std::string& oldLabel, const std::string& newLabel,
                              texts::Language language) {
    // A tag as it can be shown: printable characters as they are, others as \xNN.
    std::string tag;
    // The tag "CFF " stays as it is, since a space is 0x20, while a zero byte becomes \x00.
    for (const uint8_t c : fault.tag) {
        tag += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : texts::Format("\\x%02X", c);
    }
    const bool oldFirst = fault.font == BuildFont::Old;
    using texts::FormatArgument;
    // Every kind gets the same ten arguments in this order: two labels, tag, font name, six
    // numbers.
    std::vector<FormatArgument> arguments = {
        FormatArgument::String((oldFirst ? oldLabel : newLabel).c_str()),
        FormatArgument::String((oldFirst ? newLabel : oldLabel).c_str()),
        FormatArgument::String(tag.c_str()),
        FormatArgument::String(fault.fontName.c_str()),
    };
    for (const int64_t number : fault.numbers) {
        arguments.push_back(FormatArgument::Integer(number));
    }
    return texts::FormatWith(texts::BuildFaultText(fault.kind, language), arguments);
}

}  // namespace kanafix::revise
