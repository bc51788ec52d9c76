// The wizard's resources: templates with their frames, the string table, the
// icon.
#include <gtest/gtest.h>

#include <string>

#include "app/res/resource.h"
#include "app/res/resources.h"

namespace kanafix::app {
namespace {

namespace ds = ui::dialog_style;

TEST(ResourcesTest, TemplatesHaveTheirCaptionsFontsSizesAndFrames) {
    struct Case {
        int id;
        const char* caption;
        const char* font;
        int pointSize, cx, cy;
        uint32_t styles;
    } const cases[] = {
        {100, "Kanafixのﾊﾞｰｼﾞｮﾝ情報", "ＭＳ Ｐゴシック", 9, 235, 55, ds::kCaption | ds::kSystemMenu | ds::kModalFrame},
        {102, "Torivane 改訂プログラム", "ＭＳ Ｐゴシック", 9, 443, 300,
         ds::kVisible | ds::kCaption | ds::kSystemMenu | ds::kModalFrame | ds::kAppWindow},
        {129, "Torivane 改訂プログラム", "ＭＳ Ｐゴシック", 9, 255, 305, ds::kCaption | ds::kModalFrame | ds::k3DLook},
        {130, "フォントを改訂中", "MS Shell Dlg", 8, 427, 166, ds::kCaption | ds::kModalFrame | ds::kCentered},
        {131, "確　認", "MS Shell Dlg", 8, 287, 90, ds::kCaption | ds::kModalFrame},
        {132, "確　認", "MS Shell Dlg", 8, 266, 90, ds::kCaption | ds::kModalFrame | ds::kSystemMenu},
        {133, "確　認", "MS Shell Dlg", 8, 258, 90, ds::kCaption | ds::kModalFrame | ds::kSystemMenu},
        {134, "確　認", "MS Shell Dlg", 8, 282, 90, ds::kCaption | ds::kModalFrame | ds::kSystemMenu},
        {170, "検索中", "ＭＳ Ｐゴシック", 9, 275, 126, ds::kCaption | ds::kModalFrame | ds::kCentered},
    };
    EXPECT_EQ(Resources().Templates().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ui::DialogTemplate* dialog = Resources().FindTemplate(c.id);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->caption, c.caption);
        EXPECT_EQ(dialog->fontFace, c.font);
        EXPECT_EQ(dialog->pointSize, c.pointSize);
        EXPECT_EQ(dialog->cx, c.cx);
        EXPECT_EQ(dialog->cy, c.cy);
        EXPECT_EQ(dialog->styles, c.styles);
    }
}

TEST(ResourcesTest, StringTableHoldsTheSixteenTexts) {
    for (int id = IDS_ABOUTBOX; id <= IDS_STOP_SEARCH; ++id) {
        EXPECT_FALSE(LoadString(id).empty()) << id;
    }
    EXPECT_EQ(LoadString(117), "");
    // Half-width katakana and the menu mnemonic of the about item.
    EXPECT_EQ(LoadString(IDS_ABOUTBOX), "Kanafix の\xEF\xBE\x8A\xEF\xBE\x9E\xEF\xBD\xB0\xEF\xBD\xBC\xEF\xBE\x9E\xEF\xBD\xAE\xEF\xBE\x9D情報(&A)...");
    // Carriage return and line feed pairs, and the one lone line feed of 105.
    EXPECT_EQ(LoadString(IDS_STOP_REVISION).find("\r\n\r\n"), LoadString(IDS_STOP_REVISION).find("\r\n"));
    EXPECT_NE(LoadString(IDS_REVISION_SUCCEEDED).find("再起動します。\nよろしいですか？"), std::string::npos);
    for (int id : {IDS_REVISION_FILE_UNREADABLE, IDS_INSTALLED_FONT_UNREADABLE, IDS_NEW_FONT_NOT_MADE}) {
        const std::string text = LoadString(id);
        EXPECT_NE(text.find("(%s)"), std::string::npos) << id;
        EXPECT_EQ(text.find('%'), text.rfind('%')) << id;  // one argument only
    }
}

TEST(ResourcesTest, TheIconIsA32PixelImageWithTransparentCorners) {
    const ui::IconImage* icon = Resources().FindIcon(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->height, 32);
    ASSERT_EQ(icon->argb.size(), 32u * 32u);
    EXPECT_EQ(icon->argb[0] >> 24, 0u);               // corner: transparent
    EXPECT_EQ(icon->argb[16 * 32 + 4] >> 24, 0xFFu);  // the tile: opaque
}

}  // namespace
}  // namespace kanafix::app
