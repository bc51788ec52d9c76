/*
 * Fills printf-style texts and returns them as strings, either with one string or with a variable
 * argument list. Both functions wrap what they are given as FormatArgument values and leave the
 * formatting to FormatWith; a null format gives an empty string.
 */
#include "texts/fill.h"

#include <cstdarg>
#include <cstddef>
#include <vector>

#include "texts/format_text.h"

namespace kanafix::texts {

// The argument is wrapped by pointer, so its text ends at the first zero byte.
std::string FillText(const char* format, const std::string& argument) {
    if (format == nullptr) {
        return {};
    }
    // Only the first argument is given: a second hole stays as written.
    const FormatArgument given = FormatArgument::String(argument.c_str());
    return FormatWith(format, std::span(&given, 1));
}

// The caller must pass each argument with the type its conversion names. For "%2$s: %1$d" the int
// is read first and the string second, though the text shows them the other way round.
std::string Format(const char* format, ...) {
    if (format == nullptr) {
        return {};
    }
    // The arguments are read in the order of their positions, each as the
    // conversion that names it says it was passed.
    const FormatSignature signature = SignatureOf(format);
    std::vector<FormatArgument> arguments;
    arguments.reserve(signature.arguments.size());
    va_list list;
    va_start(list, format);
    // Each case must take exactly one argument of the right type, or every later one is misread.
    for (const PassedAs passed : signature.arguments) {
        switch (passed) {
            // Types narrower than int arrive here too, as variable arguments are promoted.
            case PassedAs::Int:
                arguments.push_back(FormatArgument::Integer(va_arg(list, int)));
                break;
            case PassedAs::UnsignedInt:
                arguments.push_back(FormatArgument::Natural(va_arg(list, unsigned)));
                break;
            case PassedAs::Long:
                arguments.push_back(FormatArgument::Integer(va_arg(list, long)));
                break;
            case PassedAs::UnsignedLong:
                arguments.push_back(FormatArgument::Natural(va_arg(list, unsigned long)));
                break;
            case PassedAs::LongLong:
                arguments.push_back(FormatArgument::Integer(va_arg(list, long long)));
                break;
            case PassedAs::UnsignedLongLong:
                arguments.push_back(FormatArgument::Natural(va_arg(list, unsigned long long)));
                break;
            case PassedAs::Size:
                arguments.push_back(FormatArgument::Natural(va_arg(list, size_t)));
                break;
            // The standard names no signed counterpart of size_t, so ptrdiff_t stands in for it.
            case PassedAs::SignedSize:
            case PassedAs::PointerDifference:
                arguments.push_back(FormatArgument::Integer(va_arg(list, ptrdiff_t)));
                break;
            case PassedAs::IntMax:
                arguments.push_back(FormatArgument::Integer(va_arg(list, intmax_t)));
                break;
            case PassedAs::UnsignedIntMax:
                arguments.push_back(FormatArgument::Natural(va_arg(list, uintmax_t)));
                break;
            case PassedAs::Double:
                arguments.push_back(FormatArgument::Number(va_arg(list, double)));
                break;
            case PassedAs::String:
                arguments.push_back(FormatArgument::String(va_arg(list, const char*)));
                break;
            case PassedAs::Pointer:
                arguments.push_back(FormatArgument::Address(va_arg(list, const void*)));
                break;
        }
    }
    va_end(list);
    return FormatWith(format, arguments);
}

}  // namespace kanafix::texts
