// The platform's file steps, kinds of error and own reasons: every one has
// its own text in English and in Japanese, so no message mixes the two
// languages.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "texts/file_steps.h"

namespace kanafix::texts {
namespace {

bool HasNonAscii(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

// Checks the texts of ids 1 to end-1 (0 is "none"): present in both
// languages, the Japanese one written in Japanese, and no two alike.
template <typename Id, typename TextOf>
void ExpectEveryIdWorded(Id end, TextOf textOf) {
    std::set<std::string> english, japanese;
    for (int i = 1; i < static_cast<int>(end); ++i) {
        const Id id = static_cast<Id>(i);
        const std::string inEnglish = textOf(id, Language::English);
        const std::string inJapanese = textOf(id, Language::Japanese);
        EXPECT_FALSE(inEnglish.empty()) << i;
        EXPECT_FALSE(HasNonAscii(inEnglish)) << inEnglish;
        EXPECT_TRUE(HasNonAscii(inJapanese)) << inEnglish << ": " << inJapanese;
        EXPECT_TRUE(english.insert(inEnglish).second) << "worded twice: " << inEnglish;
        EXPECT_TRUE(japanese.insert(inJapanese).second) << "worded twice: " << inJapanese;
    }
    EXPECT_STREQ(textOf(static_cast<Id>(0), Language::English), "");
    EXPECT_STREQ(textOf(static_cast<Id>(0), Language::Japanese), "");
}

TEST(FileTexts, EveryStepHasEnglishAndJapanese) {
    ExpectEveryIdWorded(FileStep::End, FileStepText);
}

TEST(FileTexts, EveryErrorHasEnglishAndJapanese) {
    ExpectEveryIdWorded(FileError::End, FileErrorText);
}

TEST(FileTexts, EveryOwnReasonHasEnglishAndJapanese) {
    ExpectEveryIdWorded(FileReason::End, FileReasonText);
}

}  // namespace
}  // namespace kanafix::texts
