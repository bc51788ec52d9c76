// The formatting of the catalogue's texts: conversions as printf makes them,
// argument positions on every system, and every text of the catalogue
// filled completely in both languages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "texts/fill.h"
#include "texts/format_text.h"
#include "texts/progress_steps.h"
#include "texts/string_table.h"
#include "texts/tool_messages.h"

namespace kanafix::texts {
namespace {

// `expected` is what C99's printf makes of the same call; on Linux the C
// library's own snprintf is asked as well.
#ifdef _WIN32
#define EXPECT_FORMAT(expected, ...) EXPECT_EQ(Format(__VA_ARGS__), expected)
#else
#define EXPECT_FORMAT(expected, ...)                                   \
    do {                                                               \
        char reference[256];                                           \
        std::snprintf(reference, sizeof reference, __VA_ARGS__);       \
        EXPECT_EQ(std::string(reference), expected) << #__VA_ARGS__;   \
        EXPECT_EQ(Format(__VA_ARGS__), expected) << #__VA_ARGS__;      \
    } while (false)
#endif

TEST(Format, ConversionsAsPrintfMakesThem) {
    EXPECT_FORMAT("a 42 b", "a %d b", 42);
    EXPECT_FORMAT("-7|+7| 7|7", "%d|%+d|% d|%i", -7, 7, 7, 7);
    EXPECT_FORMAT("[   42][42   ][00042][  042]", "[%5d][%-5d][%05d][%5.3d]", 42, 42, 42, 42);
    EXPECT_FORMAT("[-0042][ -042]", "[%05d][%5.3d]", -42, -42);
    EXPECT_FORMAT("0x0000ABCD 0x0000abcd 0XFF 0xff 0 017 0", "0x%08X 0x%08x %#X %#x %#x %#o %#o", 0xABCDu, 0xABCDu,
                  0xFFu, 0xFFu, 0u, 15u, 0u);
    EXPECT_FORMAT("[]", "[%.0d]", 0);
    EXPECT_FORMAT("18446744073709551615 -9223372036854775807 4294967295",
                  "%llu %lld %zu", 18446744073709551615ull, -9223372036854775807ll, size_t{4294967295u});
    EXPECT_FORMAT("255 65535 -1", "%hhu %hu %hhd", 511u, 131071u, 255);
    EXPECT_FORMAT("[  abc][abc  ][ab][名前]", "[%5s][%-5s][%.2s][%s]", "abc", "abc", "abcdef", "名前");
    EXPECT_FORMAT("[   ab][ab   ]", "[%*s][%-*s]", 5, "ab", 5, "ab");
    EXPECT_FORMAT("[ab   ][abc]", "[%*s][%.*s]", -5, "ab", 3, "abcdef");
    EXPECT_FORMAT("x 100% y", "x %d%% y", 100);
    EXPECT_FORMAT("c=Z", "c=%c", 'Z');
    EXPECT_FORMAT("2.50 1e+06 0.125", "%.2f %g %g", 2.5, 1e6, 0.125);
}

// Positions are POSIX, not ISO C: the literal formats below are checked
// without the pedantic warning about them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
TEST(Format, ArgumentPositionsPutEachValueWhereTheTextSays) {
    EXPECT_FORMAT("2 of 10 verified", "%2$zu of %1$zu verified", size_t{10}, size_t{2});
    EXPECT_FORMAT("'/h' has no file named N-QRZ", "'%2$s' has no file named %1$s", "N-QRZ", "/h");
    EXPECT_FORMAT("b a b", "%2$s %1$s %2$s", "a", "b");
    EXPECT_FORMAT("[   xy][ 7]", "[%2$*1$s][%3$2d]", 5, "xy", 7);
    EXPECT_FORMAT("'f' of 'h': why", "'%2$s' of '%3$s': %1$s", "why", "f", "h");
    EXPECT_FORMAT("0x0000002A=42", "0x%1$08X=%1$u", 42u);
}
#pragma GCC diagnostic pop

TEST(Format, WhatCannotBeFilledStaysAsWritten) {
    // One argument for two holes: the second stays.
    EXPECT_EQ(FillText("a%sb%s", "x"), "axb%s");
    EXPECT_EQ(FillText("%2$s and %1$s", "x"), "%2$s and x");
    EXPECT_EQ(FillText("%s", "%s%d"), "%s%d");
    EXPECT_EQ(FillText("%d", "x"), "%d");  // not a number
    EXPECT_EQ(FillText(nullptr, "x"), "");
    const FormatArgument number = FormatArgument::Integer(3);
    EXPECT_EQ(FormatWith("%1$s %n %y %ls %1$d %", std::span(&number, 1)), "%1$s %n %y %ls 3 %");
    EXPECT_EQ(FormatWith("% %1$d", std::span(&number, 1)), "% 3");
    EXPECT_EQ(FormatWith("%99999d", std::span(&number, 1)), "%99999d");
}

TEST(Format, SignatureNamesEachArgumentAsItIsPassed) {
    const FormatSignature plain = SignatureOf("%s %zu %d %llu %*s %.2f %08lX %%");
    EXPECT_TRUE(plain.complete);
    EXPECT_EQ(plain.arguments,
              (std::vector<PassedAs>{PassedAs::String, PassedAs::Size, PassedAs::Int, PassedAs::UnsignedLongLong,
                                     PassedAs::Int, PassedAs::String, PassedAs::Double, PassedAs::UnsignedLong}));
    const FormatSignature reordered = SignatureOf("%3$s %1$zu %2$d");
    EXPECT_TRUE(reordered.complete);
    EXPECT_EQ(reordered.arguments, (std::vector<PassedAs>{PassedAs::Size, PassedAs::Int, PassedAs::String}));
    // A position left out: only what comes before it can be read.
    const FormatSignature gap = SignatureOf("%1$s %3$s");
    EXPECT_FALSE(gap.complete);
    EXPECT_EQ(gap.arguments, (std::vector<PassedAs>{PassedAs::String}));
    EXPECT_FALSE(SignatureOf("%1$s %1$d").complete);
}

// Sample values for `format`'s arguments: argument N is the text "«N名»" or
// the number 1000 N + 7 (N + 0.5 for a real number).
struct Samples {
    std::vector<std::string> texts;
    std::vector<FormatArgument> arguments;
};

Samples SamplesFor(const FormatSignature& signature) {
    Samples samples;
    samples.texts.reserve(signature.arguments.size());
    for (size_t n = 1; n <= signature.arguments.size(); ++n) {
        samples.texts.push_back("\xC2\xAB" + std::to_string(n) + "名\xC2\xBB");
    }
    for (size_t n = 1; n <= signature.arguments.size(); ++n) {
        const PassedAs passed = signature.arguments[n - 1];
        if (passed == PassedAs::String) {
            samples.arguments.push_back(FormatArgument::String(samples.texts[n - 1].c_str()));
        } else if (passed == PassedAs::Double) {
            samples.arguments.push_back(FormatArgument::Number(static_cast<double>(n) + 0.5));
        } else {
            samples.arguments.push_back(FormatArgument::Integer(static_cast<int64_t>(1000 * n + 7)));
        }
    }
    return samples;
}

// Every text of the catalogue with the arguments it takes: the tool's
// messages, the wizard's string table and the progress steps, in both
// languages.
std::vector<std::pair<std::string, const char*>> CatalogueTexts() {
    std::vector<std::pair<std::string, const char*>> texts;
    for (const Language language : {Language::English, Language::Japanese}) {
        const std::string tag = language == Language::Japanese ? " ja" : " en";
        for (int id = 0; id < static_cast<int>(ToolText::End); ++id) {
            texts.emplace_back("tool " + std::to_string(id) + tag, ToolMessage(static_cast<ToolText>(id), language));
        }
        for (int id = kFirstStringId; id <= kLastStringId; ++id) {
            texts.emplace_back("string " + std::to_string(id) + tag, StringTableText(id, language));
        }
        texts.emplace_back("revising" + tag, RevisingFontText(language));
        for (int step = 0; step <= static_cast<int>(ProgressStep::Copying); ++step) {
            texts.emplace_back("step " + std::to_string(step) + tag,
                               ProgressStepText(static_cast<ProgressStep>(step), language));
        }
        for (int step = 0; step <= static_cast<int>(SearchStep::WalkingFolder); ++step) {
            texts.emplace_back("search " + std::to_string(step) + tag,
                               SearchStepText(static_cast<SearchStep>(step), language));
        }
    }
    return texts;
}

size_t Count(std::string_view text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// `text` with its line breaks and tabs written as \n, \r and \t.
std::string OneLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        line += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : c == '\t' ? std::string("\\t") : std::string(1, c);
    }
    return line;
}

// Each text filled with sample arguments keeps no conversion of its own and
// shows every text argument. With KANAFIX_FORMATTED_TEXTS naming a file, the
// texts are written there, one a line: name, text and filled text, between
// tabs. The Windows stage compares the file of the Windows build with that
// of the Linux build (where a text is the same on both systems).
TEST(CatalogueFormatting, EveryTextFillsEveryHoleInBothLanguages) {
    std::string all;
    size_t withArguments = 0;
    for (const auto& [name, format] : CatalogueTexts()) {
        const FormatSignature signature = SignatureOf(format);
        EXPECT_TRUE(signature.complete) << name << ": " << format;
        const Samples samples = SamplesFor(signature);
        const std::string filled = FormatWith(format, samples.arguments);
        EXPECT_EQ(Count(filled, "%"), Count(format, "%%")) << name << ": " << filled;
        for (const std::string& text : samples.texts) {
            if (signature.arguments[&text - samples.texts.data()] == PassedAs::String) {
                EXPECT_NE(filled.find(text), std::string::npos) << name << ": " << filled;
            }
        }
        withArguments += signature.arguments.empty() ? 0 : 1;
        all += name + "\t" + OneLine(format) + "\t" + OneLine(filled) + "\n";
    }
    EXPECT_GT(withArguments, 100u);
    // The texts the reordered Japanese came from, as the user reads them.
    EXPECT_EQ(FormatWith(ToolMessage(ToolText::NoRevisionFile, Language::Japanese),
                         std::vector{FormatArgument::String("N-QRZ"), FormatArgument::String("C:\\host")}),
              "'C:\\host' に改訂ファイル (N-QRZ で始まる名前) がありません");
    EXPECT_EQ(Format(ToolMessage(ToolText::VerifySomeBad, Language::Japanese), size_t{1}, size_t{2}),
              "載っている 2 個の改訂ファイルのうち 1 個を検証しました。残りは使いません\n");
    if (const char* out = std::getenv("KANAFIX_FORMATTED_TEXTS")) {
        std::ofstream file(out, std::ios::binary);
        file << all;
        EXPECT_TRUE(file.good()) << out;
    }
}

}  // namespace
}  // namespace kanafix::texts
