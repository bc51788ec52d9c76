// Why the builder made no revision file: every kind has a sentence in English
// and in Japanese, and both fill the same facts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "texts/build_faults.h"
#include "texts/format_text.h"

namespace kanafix::texts {
namespace {

// The argument positions ("%N$") a text takes.
std::set<int> PositionsIn(const std::string& text) {
    std::set<int> positions;
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
        size_t end = at + 1;
        int number = 0;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            number = number * 10 + (text[end++] - '0');
        }
        if (end < text.size() && text[end] == '$') {
            positions.insert(number);
        }
    }
    return positions;
}

// The text filled with the arguments build_faults.h lists: four texts, then
// six numbers.
std::string Filled(const char* text) {
    const FormatArgument arguments[] = {
        FormatArgument::String("OLD.otf"), FormatArgument::String("NEW.otf"), FormatArgument::String("TAGX"),
        FormatArgument::String("FontName"), FormatArgument::Integer(11), FormatArgument::Integer(12),
        FormatArgument::Integer(13), FormatArgument::Integer(14), FormatArgument::Integer(15),
        FormatArgument::Integer(16),
    };
    return FormatWith(text, arguments);
}

TEST(BuildFaultTexts, EveryKindHasEnglishAndJapaneseTakingTheSameFacts) {
    std::set<std::string> english, japanese;
    for (int i = 1; i < static_cast<int>(BuildFaultKind::End); ++i) {
        SCOPED_TRACE(i);
        const auto kind = static_cast<BuildFaultKind>(i);
        const std::string inEnglish = BuildFaultText(kind, Language::English);
        const std::string inJapanese = BuildFaultText(kind, Language::Japanese);
        ASSERT_FALSE(inEnglish.empty());
        EXPECT_NE(inEnglish, inJapanese);
        EXPECT_TRUE(english.insert(inEnglish).second) << "worded twice: " << inEnglish;
        EXPECT_TRUE(japanese.insert(inJapanese).second) << "worded twice: " << inJapanese;
        // The same facts in both languages, each in a slot the builder fills.
        const std::set<int> positions = PositionsIn(inEnglish);
        EXPECT_EQ(PositionsIn(inJapanese), positions) << inEnglish;
        EXPECT_TRUE(positions.empty() || (*positions.begin() >= 1 && *positions.rbegin() <= 10)) << inEnglish;
        // Every conversion takes its argument (one that does not stays as written).
        const std::string filledEnglish = Filled(inEnglish.c_str());
        const std::string filledJapanese = Filled(inJapanese.c_str());
        EXPECT_EQ(filledEnglish.find('%'), std::string::npos) << filledEnglish;
        EXPECT_EQ(filledJapanese.find('%'), std::string::npos) << filledJapanese;
    }
    EXPECT_STREQ(BuildFaultText(BuildFaultKind::None, Language::English), "");
    EXPECT_STREQ(BuildFaultText(BuildFaultKind::None, Language::Japanese), "");
}

}  // namespace
}  // namespace kanafix::texts
