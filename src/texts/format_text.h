// The printf-style formatting of every text the programs show, done here
// rather than by the C runtime: the Windows runtime's printf family does
// not know argument positions ("%2$s", "%1$zu"), which the Japanese texts
// use where their word order differs from the English one. The result is
// the same on every system.
//
// Understood: "%%"; the conversions d i u o x X c s p f F e E g G a A; the
// flags - + space # 0; a width and a precision, each a number, "*" or "*N$";
// the lengths hh h l ll j z t L q I32 I64; an argument position "N$" (1 or
// more) before the flags. A conversion that is not understood, or whose
// argument is missing or of another kind, stays in the text as it is
// written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kanafix::texts {

// One value for a conversion.
struct FormatArgument {
    enum class Kind { Signed, Unsigned, Real, Text, Pointer };
    Kind kind = Kind::Signed;
    int64_t signedValue = 0;
    uint64_t unsignedValue = 0;
    double real = 0;
    const char* text = nullptr;
    const void* pointer = nullptr;

    static FormatArgument Integer(int64_t value) { return {Kind::Signed, value, 0, 0, nullptr, nullptr}; }
    static FormatArgument Natural(uint64_t value) { return {Kind::Unsigned, 0, value, 0, nullptr, nullptr}; }
    static FormatArgument Number(double value) { return {Kind::Real, 0, 0, value, nullptr, nullptr}; }
    static FormatArgument String(const char* value) { return {Kind::Text, 0, 0, 0, value, nullptr}; }
    static FormatArgument Address(const void* value) { return {Kind::Pointer, 0, 0, 0, nullptr, value}; }
};

// What the C calling convention passes for an argument: how a variadic
// caller reads it.
enum class PassedAs {
    Int,
    UnsignedInt,
    Long,
    UnsignedLong,
    LongLong,
    UnsignedLongLong,
    Size,
    SignedSize,
    IntMax,
    UnsignedIntMax,
    PointerDifference,
    Double,
    String,
    Pointer,
};

// The arguments `format` takes, by position (element 0 is argument 1). A
// text that names an argument twice with different kinds, or leaves a
// position out before a later one, has `complete` false: only the
// arguments before the first such position can be read.
struct FormatSignature {
    std::vector<PassedAs> arguments;
    bool complete = true;
};
FormatSignature SignatureOf(std::string_view format);

// `format` with its conversions filled from `arguments` (argument N is
// element N - 1).
std::string FormatWith(std::string_view format, std::span<const FormatArgument> arguments);

}  // namespace kanafix::texts
