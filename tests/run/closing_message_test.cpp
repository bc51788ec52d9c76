// The closing message of a run, shared by the wizard and kanafix-tool.
#include <gtest/gtest.h>

#include "run/closing_message.h"
#include "texts/string_table.h"

namespace kanafix::run {
namespace {

TEST(ClosingMessage, ChosenByStatusWithItsName) {
    const std::string font = "/usr/share/fonts/N-QRZabc.otf";
    const std::string revision = "/opt/kanafix/host/N-QRZabc.bin";
    struct Case {
        int status;
        int id;
        std::string text;  // as the wizard shows it
    };
    const Case cases[] = {
        {0, 105, "Torivane の改訂が正常に終了しました。\r\n\r\n改訂したフォントを有効にするために、システムを再起動します。\nよろしいですか？"},
        {1, 114, "改訂元ファイル(/usr/share/fonts/N-QRZabc.otf)の読み込みに失敗しました。"},
        {2, 115, "新しいフォントファイル(/usr/share/fonts/N-QRZabc.otf)の作成に失敗しました。"},
        {8, 115, "新しいフォントファイル(/usr/share/fonts/N-QRZabc.otf)の作成に失敗しました。"},
        {7, 113, "改訂ファイル(N-QRZabc.bin)の読み込みに失敗しました。"},
        {6, 106, "フォントの改訂を中止しました。"},
        {9, 115, "新しいフォントファイル(/usr/share/fonts/N-QRZabc.otf)の作成に失敗しました。"},
        {3, 106, "フォントの改訂を中止しました。"},
    };
    for (const Case& c : cases) {
        const ClosingMessage message = ChooseClosingMessage(c.status, font, revision);
        EXPECT_EQ(message.stringId, c.id) << "status " << c.status;
        EXPECT_EQ(texts::FormatResourceString(message.stringId, message.argument), c.text) << "status " << c.status;
    }
}

TEST(ClosingMessage, RevisionFileNameIsCutAtTheLastSeparatorOnly) {
#ifdef _WIN32
    // Both slashes separate folders on Windows.
    EXPECT_EQ(ChooseClosingMessage(7, "", "C:\\host/N-QRZa\\b.bin").argument, "b.bin");
#else
    // On Linux a backslash is an ordinary character of a file name.
    EXPECT_EQ(ChooseClosingMessage(7, "", "/host/N-QRZa\\b.bin").argument, "N-QRZa\\b.bin");
#endif
    EXPECT_EQ(ChooseClosingMessage(7, "", "N-QRZa.bin").argument, "N-QRZa.bin");
}

}  // namespace
}  // namespace kanafix::run
