// The catalogue's messages and progress steps: every id has its text in both
// languages, with the same conversions in the same order, so formatting a
// message takes the same arguments whichever language the user reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "texts/progress_steps.h"
#include "texts/tool_messages.h"

namespace kanafix::texts {
namespace {

// The printf conversions of `text` in the order of the arguments they take
// ("%s", "%zu", ...); a positional one ("%2$s") goes to its argument's place.
std::vector<std::string> Conversions(std::string_view text) {
    std::vector<std::pair<int, std::string>> found;
    for (size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
        size_t end = at + 1;
        int position = static_cast<int>(found.size()) + 1;
        const size_t dollar = text.find('$', end);
        if (dollar != std::string_view::npos && dollar > end &&
            text.substr(end, dollar - end).find_first_not_of("0123456789") == std::string_view::npos) {
            position = std::stoi(std::string(text.substr(end, dollar - end)));
            end = dollar + 1;
        }
        const size_t flags = end;
        while (end < text.size() && std::string_view("0123456789lz").find(text[end]) != std::string_view::npos) {
            ++end;
        }
        found.emplace_back(position, "%" + std::string(text.substr(flags, end + 1 - flags)));
        at = end;
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> ordered;
    for (auto& [position, conversion] : found) {
        ordered.push_back(conversion);
    }
    return ordered;
}

TEST(Catalogue, ConversionsFindsEachInOrder) {
    EXPECT_EQ(Conversions("a %s b %zu c 0x%08X %llu"), (std::vector<std::string>{"%s", "%zu", "%08X", "%llu"}));
    EXPECT_EQ(Conversions("%2$s then %1$zu"), (std::vector<std::string>{"%zu", "%s"}));
    EXPECT_TRUE(Conversions("none").empty());
}

TEST(Catalogue, EveryToolMessageHasBothLanguagesWithTheSameConversions) {
    for (int id = 0; id < static_cast<int>(ToolText::End); ++id) {
        const std::string_view english = ToolMessage(static_cast<ToolText>(id), Language::English);
        const std::string_view japanese = ToolMessage(static_cast<ToolText>(id), Language::Japanese);
        EXPECT_FALSE(english.empty()) << id;
        EXPECT_FALSE(japanese.empty()) << id;
        EXPECT_EQ(Conversions(english), Conversions(japanese)) << english;
    }
    EXPECT_STREQ(ToolMessage(ToolText::End, Language::English), "");
}

TEST(Catalogue, EveryProgressStepHasBothLanguagesWithTheSameName) {
    std::vector<const char*> texts = {RevisingFontText(Language::English), RevisingFontText(Language::Japanese)};
    for (int step = 0; step <= static_cast<int>(ProgressStep::Copying); ++step) {
        texts.push_back(ProgressStepText(static_cast<ProgressStep>(step), Language::English));
        texts.push_back(ProgressStepText(static_cast<ProgressStep>(step), Language::Japanese));
    }
    for (int step = 0; step <= static_cast<int>(SearchStep::WalkingFolder); ++step) {
        texts.push_back(SearchStepText(static_cast<SearchStep>(step), Language::English));
        texts.push_back(SearchStepText(static_cast<SearchStep>(step), Language::Japanese));
    }
    for (size_t i = 0; i < texts.size(); i += 2) {
        EXPECT_NE(std::string_view(texts[i]), "") << i;
        EXPECT_EQ(Conversions(texts[i]), Conversions(texts[i + 1])) << texts[i];
        EXPECT_LE(Conversions(texts[i]).size(), 1u) << texts[i];
    }
    // The steps that name the font, and those that do not.
    EXPECT_EQ(Conversions(ProgressStepText(ProgressStep::TagsRead, Language::Japanese)).size(), 0u);
    EXPECT_EQ(Conversions(ProgressStepText(ProgressStep::Checksum, Language::Japanese)).size(), 1u);
}

}  // namespace
}  // namespace kanafix::texts
