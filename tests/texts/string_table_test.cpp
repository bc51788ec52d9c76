// The wizard's string table in both languages.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "texts/fill.h"
#include "texts/string_table.h"

namespace kanafix::texts {
namespace {

// Counts plain "%s" only, going on 2 characters after each find: "%s of %s" gives 2, while a
// positional "%1$s" gives 0.
int Holes(std::string_view text) {
    int holes = 0;
    for (size_t at = text.find("%s"); at != std::string_view::npos; at = text.find("%s", at + 2)) {
        ++holes;
    }
    return holes;
}

TEST(StringTable, EveryIdHasBothLanguagesWithTheSamePlaceForTheName) {
    for (int id = kFirstStringId; id <= kLastStringId; ++id) {
        const std::string_view japanese = StringTableText(id, Language::Japanese);
        const std::string_view english = StringTableText(id, Language::English);
        EXPECT_FALSE(japanese.empty()) << id;
        EXPECT_FALSE(english.empty()) << id;
        EXPECT_EQ(Holes(japanese), Holes(english)) << id;
        // The formatting calls below pass a single name, so a text may have one place for it at
        // most.
        EXPECT_LE(Holes(japanese), 1) << id;
        // The tool prints English texts as they are: no Windows line ends.
        EXPECT_EQ(english.find('\r'), std::string_view::npos) << id;
    }
    // Ids just outside the range, and 0, must give an empty string and not null, which
    // EXPECT_STREQ would tell apart.
    for (const int outside : {0, kFirstStringId - 1, kLastStringId + 1}) {
        EXPECT_STREQ(LoadResourceString(outside), "") << outside;
        EXPECT_STREQ(StringTableText(outside, Language::English), "") << outside;
    }
}

TEST(StringTable, NamesGoWhereTheTextSays) {
    EXPECT_EQ(FormatResourceString(113, "N-QRZabc.bin"), "改訂ファイル(N-QRZabc.bin)の読み込みに失敗しました。");
    EXPECT_EQ(FormatStringTableText(114, Language::English, "/fonts/a.otf"),
              "Reading the installed font (/fonts/a.otf) failed.");
    // Text 104 has no hole, so the name is dropped and the text comes back unchanged.
    EXPECT_EQ(FormatResourceString(104, "ignored"), "検索を中止しますか？");
    EXPECT_STREQ(LoadResourceString(101), "Kanafix のﾊﾞｰｼﾞｮﾝ情報(&A)...");
}

// The inserted value is not searched again, so a name that itself contains "%s" comes out intact.
// A null format gives an empty string.
TEST(FillText, OnlyTheFirstHoleOfTheFormatIsFilled) {
    EXPECT_EQ(FillText("a%sb%s", "x"), "axb%s");
    EXPECT_EQ(FillText("%s", "%s%s"), "%s%s");
    EXPECT_EQ(FillText("plain", "x"), "plain");
    EXPECT_EQ(FillText(nullptr, "x"), "");
}

}  // namespace
}  // namespace kanafix::texts
