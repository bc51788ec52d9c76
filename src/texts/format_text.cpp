/*
 * Turns a printf-style format and a list of typed values into text, and works out which C types
 * the format asks a variadic caller to pass. Both jobs start from ReadConversions, which cuts the
 * format into Conversion records of offsets and argument numbers, so the two agree on which value
 * argument N is. FormatWith copies the text between the records and has WriteConversion fill each
 * one, copying it as written when that returns false. Integers, strings, characters and pointers
 * are written by hand; real numbers go to snprintf. No state outlives a call: the counter for
 * unnumbered arguments is a local of ReadConversions, passed down by reference.
 */
#include "texts/format_text.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace kanafix::texts {
namespace {

// Widths and precisions above this are not read as such: no text needs
// them, and the conversion then stays as written instead of asking for
// memory.
constexpr size_t kLargestWidth = 4096;

// None and Int32 narrow alike, and "q" and "I64" are read as LongLong, so several spellings share
// one value. LongDouble is recognised so that "%Lf" can be refused as a whole instead of being
// misread at the 'L'.
enum class Length { None, Char, Short, Long, LongLong, IntMax, Size, PointerDifference, LongDouble, Int32 };

// A width or precision: absent, a number, or an argument (`argument`, 1 on).
struct Amount {
    // Tells "no precision" from "precision 0": "%f" leaves it false, while "%.f" and "%.0f" set it
    // with `number` 0.
    bool present = false;
    size_t number = 0;
    // 0 means that `number` counts; otherwise the value comes from this argument when the text is
    // written.
    size_t argument = 0;
};

// A half-open range of the parsed text and what was read there: in "a%5dz" `begin` is 1 and `end`
// is 4. `valid` starts false and is set as the last step of reading, so each early return of
// ReadConversion hands back a record that WriteConversion refuses.
struct Conversion {
    size_t begin = 0;  // the '%'
    size_t end = 0;    // one past the conversion character
    bool percent = false;
    bool valid = false;
    size_t argument = 0;  // 1 on
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    Amount width;
    Amount precision;
    Length length = Length::None;
    char type = 0;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number at `at`, moved past; nothing when there is no digit or
// it is too large.
std::optional<size_t> ReadNumber(std::string_view text, size_t& at) {
    // Returns with `at` unmoved, on something that is not a digit; ReadAmount tells this case from
    // a number that is too large by looking at `at` again.
    if (at >= text.size() || !IsDigit(text[at])) {
        return std::nullopt;
    }
    size_t value = 0;
    while (at < text.size() && IsDigit(text[at])) {
        value = value * 10 + static_cast<size_t>(text[at] - '0');
        // Tested after each digit, so `value` is at most 4096 before it is multiplied and cannot
        // overflow however many digits follow. `at` then still stands on the digit that went over:
        // for "5000" on the last 0. The limit holds for argument positions too.
        if (value > kLargestWidth) {
            return std::nullopt;
        }
        ++at;
    }
    return value;
}

// "N$" at `at`: the position, moved past; nothing (and `at` unmoved) otherwise.
std::optional<size_t> ReadPosition(std::string_view text, size_t& at) {
    // Digits after '%' may be a width instead: in "%5d" the 5 is read, no '$' follows, and the
    // probe is dropped so that ReadAmount can read the same digits. Position 0 is refused because
    // arguments count from 1 and are looked up at N - 1.
    size_t probe = at;
    const std::optional<size_t> number = ReadNumber(text, probe);
    if (!number || *number == 0 || probe >= text.size() || text[probe] != '$') {
        return std::nullopt;
    }
    at = probe + 1;
    return number;
}

// A width or precision at `at`: digits, "*" or "*N$". False when it is malformed.
bool ReadAmount(std::string_view text, size_t& at, Amount& amount, size_t& next, bool allowEmpty) {
    if (at < text.size() && text[at] == '*') {
        ++at;
        amount.present = true;
        const std::optional<size_t> position = ReadPosition(text, at);
        // An unnumbered star takes its argument before the value does, as in C: "%*.*f" takes the
        // width from argument 1, the precision from 2 and the number from 3.
        amount.argument = position ? *position : next++;
        return true;
    }
    if (const std::optional<size_t> number = ReadNumber(text, at)) {
        amount.present = true;
        amount.number = *number;
        return true;
    }
    // A digit still standing here means that ReadNumber gave up over the limit, since it otherwise
    // moves past the digits or finds none.
    if (at < text.size() && IsDigit(text[at])) {
        return false;  // too large
    }
    if (allowEmpty) {
        amount.present = true;  // "%.s": precision 0
    }
    return true;
}

Length ReadLength(std::string_view text, size_t& at) {
    // substr throws when `at` is past the end; the callers' index never goes beyond text.size(),
    // and at exactly that size `rest` is empty and no word matches.
    const std::string_view rest = text.substr(at);
    struct Word {
        std::string_view text;
        Length length;
    };
    // The first match wins, so "hh" must stand before "h" and "ll" before "l". With "h" first,
    // "%hhd" would leave an 'h' where the conversion character is expected and be refused.
    static constexpr Word kWords[] = {
        {"hh", Length::Char},  {"h", Length::Short},          {"ll", Length::LongLong}, {"l", Length::Long},
        {"q", Length::LongLong}, {"I64", Length::LongLong},   {"I32", Length::Int32},   {"j", Length::IntMax},
        {"z", Length::Size},   {"t", Length::PointerDifference}, {"L", Length::LongDouble},
    };
    for (const Word& word : kWords) {
        if (rest.starts_with(word.text)) {
            at += word.text.size();
            return word.length;
        }
    }
    return Length::None;
}

bool IsInteger(char type) {
    // The view excludes the literal's closing NUL, so a '\0' inside the format is not taken for an
    // integer conversion, as a search with strchr would.
    return std::string_view("diuoxX").find(type) != std::string_view::npos;
}

bool IsReal(char type) {
    return std::string_view("fFeEgGaA").find(type) != std::string_view::npos;
}

// The conversion that starts with the '%' at `at`; `next` is the argument
// an unnumbered conversion takes, moved on past what this one takes.
Conversion ReadConversion(std::string_view text, size_t at, size_t& next) {
    Conversion c;
    c.begin = at;
    size_t i = at + 1;
    // Only two adjacent percent signs are the escape. "%5%" goes on below, ends at an unknown type
    // and is not valid.
    if (i < text.size() && text[i] == '%') {
        c.percent = c.valid = true;
        c.end = i + 1;
        return c;
    }
    // Must come before the flags: in "%2$-5s" the position stands first, and the '0' of a number
    // would otherwise be taken as a flag.
    const std::optional<size_t> position = ReadPosition(text, i);
    // Flags may come in any order and repeat. A leading 0 is used up here, so "%05d" gives the
    // zero flag and then width 5.
    for (; i < text.size(); ++i) {
        const char flag = text[i];
        if (flag == '-') {
            c.left = true;
        } else if (flag == '+') {
            c.plus = true;
        } else if (flag == ' ') {
            c.space = true;
        } else if (flag == '#') {
            c.alternate = true;
        } else if (flag == '0') {
            c.zero = true;
        } else {
            break;
        }
    }
    bool good = ReadAmount(text, i, c.width, next, false);
    if (good && i < text.size() && text[i] == '.') {
        ++i;
        good = ReadAmount(text, i, c.precision, next, true);
    }
    c.length = ReadLength(text, i);
    c.end = i;
    // Also catches a text that ends inside a conversion, such as a lone '%' at the end of "100%".
    if (!good || i >= text.size()) {
        return c;
    }
    c.type = text[i];
    c.end = i + 1;
    const bool integer = IsInteger(c.type);
    const bool real = IsReal(c.type);
    const bool plain = c.type == 's' || c.type == 'c' || c.type == 'p';
    if (!integer && !real && !plain) {
        return c;  // also %n, which writes instead of reading
    }
    // A length fits only its own kind: L and l for reals (l means nothing
    // there), none for strings, characters and pointers (%ls is wide).
    if ((c.length == Length::LongDouble) || (real && c.length != Length::None && c.length != Length::Long) ||
        (plain && c.length != Length::None)) {
        return c;
    }
    // Numbered after the width and precision, and only once the conversion is known to be good, so
    // an unknown one such as "%y" uses up no argument. A written position leaves `next` alone: in
    // "%2$s %s" the second conversion takes argument 1.
    c.argument = position ? *position : next++;
    c.valid = true;
    return c;
}

// Every conversion of `text`, in the text's order.
std::vector<Conversion> ReadConversions(std::string_view text) {
    std::vector<Conversion> conversions;
    size_t next = 1;
    // `c.end` is at least one past the '%', so the search moves forward each time and ends.
    for (size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at)) {
        Conversion c = ReadConversion(text, at, next);
        // In "%-%s" the first '%' runs into the second one and is not valid. Going back to just
        // after it lets the second '%' start a conversion of its own, and "%s" is filled.
        if (!c.valid) {
            c.end = at + 1;  // only the '%' stays as written; what follows is read again
        }
        conversions.push_back(c);
        at = c.end;
    }
    return conversions;
}

// Follows C's default promotions: a char or short reaches a variadic function as int and a float
// as double. Meant for conversions that ReadConversion found valid; in others `type` may be 0 or
// unknown.
PassedAs PassedAsOf(const Conversion& c) {
    if (c.type == 's') {
        return PassedAs::String;
    }
    if (c.type == 'p') {
        return PassedAs::Pointer;
    }
    if (c.type == 'c') {
        return PassedAs::Int;
    }
    if (IsReal(c.type)) {
        return PassedAs::Double;
    }
    const bool sign = c.type == 'd' || c.type == 'i';
    switch (c.length) {
        case Length::Long:
            return sign ? PassedAs::Long : PassedAs::UnsignedLong;
        case Length::LongLong:
            return sign ? PassedAs::LongLong : PassedAs::UnsignedLongLong;
        case Length::IntMax:
            return sign ? PassedAs::IntMax : PassedAs::UnsignedIntMax;
        case Length::Size:
            return sign ? PassedAs::SignedSize : PassedAs::Size;
        case Length::PointerDifference:
            return PassedAs::PointerDifference;
        // None, hh, h and I32 end here; a long double length never does, because ReadConversion
        // refuses it.
        default:
            return sign ? PassedAs::Int : PassedAs::UnsignedInt;
    }
}

// The value of argument `number` (1 on) as an integer of the conversion's
// C type, or nothing when it is missing or not an integer.
std::optional<int64_t> SignedArgument(std::span<const FormatArgument> arguments, size_t number) {
    // Position 0 has to be caught before the subtraction below, which would wrap to a huge index.
    if (number == 0 || number > arguments.size()) {
        return std::nullopt;
    }
    const FormatArgument& argument = arguments[number - 1];
    if (argument.kind == FormatArgument::Kind::Signed) {
        return argument.signedValue;
    }
    if (argument.kind == FormatArgument::Kind::Unsigned) {
        // A value above the signed range wraps to a negative one and is turned back by the cast in
        // WriteInteger: the largest uint64_t becomes -1 here and prints in full with "%llu".
        return static_cast<int64_t>(argument.unsignedValue);
    }
    return std::nullopt;
}

// The integer narrowed as the C type of `length` narrows it.
int64_t NarrowSigned(int64_t value, Length length) {
    // Cuts the 64-bit value to what a variadic call would have delivered: 300 with "%hhd" prints
    // 44, and 4294967295 with "%d" prints -1. Without it the result would depend on the width of
    // the stored value.
    switch (length) {
        case Length::Char:
            return static_cast<signed char>(value);
        case Length::Short:
            return static_cast<short>(value);
        case Length::None:
        case Length::Int32:
            return static_cast<int>(value);
        // long has 32 bits on Windows and 64 on 64-bit Linux, so the cut here follows the
        // platform.
        case Length::Long:
            return static_cast<long>(value);
        default:
            return value;
    }
}

// The unsigned twin of NarrowSigned: -1 stored as 64 bits prints ffffffff with "%x" and ff with
// "%hhx".
uint64_t NarrowUnsigned(uint64_t value, Length length) {
    switch (length) {
        case Length::Char:
            return static_cast<unsigned char>(value);
        case Length::Short:
            return static_cast<unsigned short>(value);
        case Length::None:
        case Length::Int32:
            return static_cast<unsigned>(value);
        case Length::Long:
            return static_cast<unsigned long>(value);
        default:
            return value;
    }
}

// Appends `body` with spaces up to `width`; a longer body is never cut. Width counts bytes, as in
// C, so a kana of three UTF-8 bytes under "%5s" gets two spaces.
void Pad(std::string& out, const std::string& body, size_t width, bool left) {
    // The comparison comes first because the unsigned difference would wrap for a body longer than
    // the width.
    const size_t fill = width > body.size() ? width - body.size() : 0;
    if (!left) {
        out.append(fill, ' ');
    }
    out += body;
    if (left) {
        out.append(fill, ' ');
    }
}

// Takes the digits from the lowest up and then reverses them: 26 in base 16 gives 'a', then '1',
// and so "1a". The loop runs once even for 0, which gives "0". `base` is at most 16, the length of
// the digit list.
std::string InBase(uint64_t value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    do {
        text += digits[value % base];
        value /= base;
    } while (value != 0);
    std::reverse(text.begin(), text.end());
    return text;
}

// Builds the sign or base prefix and the digits apart, because zeros have to go between them. The
// order of the steps matters: precision first, then the octal zero, which looks at the digits so
// far, then the zero flag, which needs the final length of both parts.
void WriteInteger(std::string& out, const Conversion& c, int64_t value, size_t width, std::optional<size_t> precision) {
    const bool sign = c.type == 'd' || c.type == 'i';
    uint64_t magnitude = 0;
    std::string prefix;
    if (sign) {
        const int64_t narrowed = NarrowSigned(value, c.length);
        // Negating in unsigned arithmetic keeps the lowest int64_t right: its magnitude,
        // 9223372036854775808, has no signed form.
        magnitude = narrowed < 0 ? 0 - static_cast<uint64_t>(narrowed) : static_cast<uint64_t>(narrowed);
        prefix = narrowed < 0 ? "-" : c.plus ? "+" : c.space ? " " : "";
    } else {
        magnitude = NarrowUnsigned(static_cast<uint64_t>(value), c.length);
    }
    const unsigned base = c.type == 'o' ? 8 : (c.type == 'x' || c.type == 'X') ? 16 : 10;
    // As in C, the value 0 with precision 0 has no digits: "%.0d" writes nothing but its padding.
    std::string digits = precision && *precision == 0 && magnitude == 0 ? "" : InBase(magnitude, base, c.type == 'X');
    if (precision && digits.size() < *precision) {
        digits.insert(0, *precision - digits.size(), '0');
    }
    // Comes after the precision, whose zeros may already do the job: 8 prints as "010" with "%#o",
    // and "%#.3o" gives "010" too, not "0010". An empty text from precision 0 becomes "0".
    if (c.alternate && base == 8 && (digits.empty() || digits[0] != '0')) {
        digits.insert(0, "0");
    }
    if (c.alternate && base == 16 && magnitude != 0) {
        prefix += c.type == 'X' ? "0X" : "0x";
    }
    // A '-' flag or a precision switches the zero flag off. For "%06d" and -42 the prefix and
    // digits take 3 places, so three zeros go in after the sign: "-00042". Pad then has nothing
    // left to add.
    if (c.zero && !c.left && !precision && prefix.size() + digits.size() < width) {
        digits.insert(0, width - prefix.size() - digits.size(), '0');
    }
    Pad(out, prefix + digits, width, c.left);
}

// A real number through the runtime's own printf, without position: the
// only part of the formatting that is not done here.
std::string RealText(const Conversion& c, double value, size_t width, std::optional<size_t> precision) {
    // Rebuilds the conversion from its parts, with star values already resolved and the 'l'
    // dropped, which changes nothing for a double. 3.14159 with "%2$.2f" is passed on as "%0.2f"
    // and gives "3.14".
    std::string conversionText = "%";
    conversionText += c.left ? "-" : "";
    conversionText += c.plus ? "+" : "";
    conversionText += c.space ? " " : "";
    conversionText += c.alternate ? "#" : "";
    conversionText += c.zero ? "0" : "";
    // Written even when it is 0: printf then reads a 0 flag without a width, which has no effect.
    conversionText += std::to_string(width);
    if (precision) {
        conversionText += "." + std::to_string(*precision);
    }
    conversionText += c.type;
    char buffer[512];
    const int size = std::snprintf(buffer, sizeof buffer, conversionText.c_str(), value);
    if (size < 0) {
        return {};
    }
    // snprintf returns the length without the closing NUL, so a result of exactly 512 does not
    // fit. Longer ones do occur: the width and the precision may each be 4096.
    if (static_cast<size_t>(size) < sizeof buffer) {
        return std::string(buffer, static_cast<size_t>(size));
    }
    std::string text(static_cast<size_t>(size), '\0');
    // The NUL lands on the string's own terminator, one past its characters, so `size() + 1` stays
    // inside its storage.
    std::snprintf(text.data(), text.size() + 1, conversionText.c_str(), value);
    return text;
}

// Writes conversion `c` filled from `arguments`; false when it cannot be
// (the caller then keeps it as written).
bool WriteConversion(std::string& out, const Conversion& c, std::span<const FormatArgument> arguments) {
    // Appends to `out` only after the checks of its branch have passed. FormatWith relies on this:
    // after false it adds the conversion as written, and a half-written result would stand before
    // it.
    if (c.percent) {
        out += '%';
        return true;
    }
    if (!c.valid) {
        return false;
    }
    // A copy, because a negative star width turns on left alignment for this one use.
    Conversion conversion = c;
    size_t width = c.width.number;
    if (c.width.present && c.width.argument != 0) {
        const std::optional<int64_t> given = SignedArgument(arguments, c.width.argument);
        if (!given) {
            return false;
        }
        // Cut to int, as C reads a star argument, but held in 64 bits so that negating the lowest
        // int cannot overflow. -6 with "%*d" means left-aligned in 6 places.
        const int64_t value = static_cast<int>(*given);
        conversion.left = conversion.left || value < 0;
        width = static_cast<size_t>(value < 0 ? -value : value);
    }
    std::optional<size_t> precision;
    if (c.precision.present) {
        precision = c.precision.number;
        if (c.precision.argument != 0) {
            const std::optional<int64_t> given = SignedArgument(arguments, c.precision.argument);
            if (!given) {
                return false;
            }
            const int value = static_cast<int>(*given);
            // A negative star precision counts as none given, as in C.
            precision = value < 0 ? std::nullopt : std::optional<size_t>(static_cast<size_t>(value));
        }
    }
    // Numbers written in the format are within the limit already; this stops star arguments, which
    // could ask for gigabytes of padding.
    if (width > kLargestWidth || (precision && *precision > kLargestWidth)) {
        return false;
    }
    if (c.argument == 0 || c.argument > arguments.size()) {
        return false;
    }
    const FormatArgument& argument = arguments[c.argument - 1];
    using Kind = FormatArgument::Kind;
    if (IsInteger(c.type) || c.type == 'c') {
        const std::optional<int64_t> value = SignedArgument(arguments, c.argument);
        if (!value) {
            return false;
        }
        if (c.type == 'c') {
            // One byte, whatever the argument: 321 is cut to 65 and gives 'A'. Precision and the
            // zero flag have no effect on characters.
            Pad(out, std::string(1, static_cast<char>(static_cast<unsigned char>(*value))), width, conversion.left);
        } else {
            WriteInteger(out, conversion, *value, width, precision);
        }
        return true;
    }
    if (c.type == 's') {
        if (argument.kind != Kind::Text) {
            return false;
        }
        // The text is read up to its NUL even when a precision shortens it afterwards, so it must
        // be terminated.
        std::string_view text = argument.text != nullptr ? argument.text : "(null)";
        if (precision) {
            // Counts bytes, not characters: a precision of 3 keeps one kana in UTF-8.
            text = text.substr(0, std::min(*precision, text.size()));
        }
        Pad(out, std::string(text), width, conversion.left);
        return true;
    }
    if (c.type == 'p') {
        if (argument.kind != Kind::Pointer) {
            return false;
        }
        // Done by hand because runtimes differ in how they write pointers; a null pointer gives
        // "0x0".
        Pad(out, "0x" + InBase(reinterpret_cast<uintptr_t>(argument.pointer), 16, false), width, conversion.left);
        return true;
    }
    if (argument.kind != Kind::Real) {
        return false;
    }
    out += RealText(conversion, argument.real, width, precision);
    return true;
}

}  // namespace

FormatSignature SignatureOf(std::string_view format) {
    FormatSignature signature;
    // Indexed by argument number less one. It is filled in the order of the text, which may differ
    // from the order of the arguments: "%2$s" before "%1$d" leaves the first element empty for a
    // while.
    std::vector<std::optional<PassedAs>> found;
    const auto take = [&](size_t number, PassedAs passed) {
        if (found.size() < number) {
            found.resize(number);
        }
        // Naming an argument twice with the same type is fine: "%1$s %1$s" gives one String.
        // `number` is at least 1 here, since positions refuse 0 and the counter starts at 1.
        if (found[number - 1] && *found[number - 1] != passed) {
            signature.complete = false;
        }
        found[number - 1] = passed;
    };
    for (const Conversion& c : ReadConversions(format)) {
        if (!c.valid || c.percent) {
            continue;
        }
        // Star arguments are read as int whatever the conversion is: "%*zu" gives Int and then
        // Size.
        if (c.width.present && c.width.argument != 0) {
            take(c.width.argument, PassedAs::Int);
        }
        if (c.precision.present && c.precision.argument != 0) {
            take(c.precision.argument, PassedAs::Int);
        }
        take(c.argument, PassedAsOf(c));
    }
    for (const std::optional<PassedAs>& passed : found) {
        // A caller steps through its arguments in order and cannot pass over one of unknown type,
        // so the list stops at the first gap: "%1$d %3$s" gives just Int and is not complete.
        if (!passed) {
            signature.complete = false;
            break;
        }
        signature.arguments.push_back(*passed);
    }
    return signature;
}

std::string FormatWith(std::string_view format, std::span<const FormatArgument> arguments) {
    std::string out;
    out.reserve(format.size());
    size_t at = 0;
    // For "a%db" and 7 the record spans 1 to 3: "a" is copied, "7" is written, and the "b" follows
    // after the loop. A valid conversion without its argument is copied whole, so "%5d" stays
    // "%5d".
    for (const Conversion& c : ReadConversions(format)) {
        out.append(format.substr(at, c.begin - at));
        if (!WriteConversion(out, c, arguments)) {
            out.append(format.substr(c.begin, c.end - c.begin));
        }
        at = c.end;
    }
    out.append(format.substr(at));
    return out;
}

}  // namespace kanafix::texts
