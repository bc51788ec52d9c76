// The wizard's resources: templates with their frames, the string table, the
// icon.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/res/icon.h"
#include "app/res/resource.h"
#include "app/res/resources.h"

namespace kanafix::app {
namespace {

namespace ds = ui::dialog_style;

// Checks the resources the wizard carries: dialog templates, texts, and the icon both in memory
// and as a file. Templates and texts are compared with values written out here. For the icon file,
// U16At and U32At decode the bytes from MakeProgramIconFile, which are held against
// DrawProgramIcon at each size, and the last test compares the committed file with those same
// bytes. A change to the drawing therefore also needs the committed icon to be made anew.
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
    // Catches a template added without a row here; one that is missing is caught by the lookup in
    // the loop.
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
        // The whole set of bits must match, so a style too many fails just as a missing one does.
        EXPECT_EQ(dialog->styles, c.styles);
    }
}

TEST(ResourcesTest, StringTableHoldsTheSixteenTexts) {
    // Relies on the ids being consecutive: a gap between the first and the last would show up as
    // an empty text.
    for (int id = IDS_ABOUTBOX; id <= IDS_STOP_SEARCH; ++id) {
        EXPECT_FALSE(LoadString(id).empty()) << id;
    }
    // An id that is not in the table yields an empty string.
    EXPECT_EQ(LoadString(117), "");
    // Half-width katakana and the menu mnemonic of the about item.
    EXPECT_EQ(LoadString(IDS_ABOUTBOX), "Kanafix の\xEF\xBE\x8A\xEF\xBE\x9E\xEF\xBD\xB0\xEF\xBD\xBC\xEF\xBE\x9E\xEF\xBD\xAE\xEF\xBE\x9D情報(&A)...");
    // Carriage return and line feed pairs, and the one lone line feed of 105.
    EXPECT_EQ(LoadString(IDS_STOP_REVISION).find("\r\n\r\n"), LoadString(IDS_STOP_REVISION).find("\r\n"));
    EXPECT_NE(LoadString(IDS_REVISION_SUCCEEDED).find("再起動します。\nよろしいですか？"), std::string::npos);
    for (int id : {IDS_REVISION_FILE_UNREADABLE, IDS_INSTALLED_FONT_UNREADABLE, IDS_NEW_FONT_NOT_MADE}) {
        const std::string text = LoadString(id);
        EXPECT_NE(text.find("(%s)"), std::string::npos) << id;
        // The first and the last percent sign must be the same one, so even a doubled "%%" would
        // fail.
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
    // Alpha is the top byte of a pixel, and the index is row * 32 + column: 16 * 32 + 4 = 516 is
    // column 4 of row 16.
    EXPECT_EQ(icon->argb[16 * 32 + 4] >> 24, 0xFFu);  // the tile: opaque
}

TEST(ResourcesTest, StaticsThatShowAPathTakeItsAmpersandsAsTheyAre) {
    for (const int id : {IDD_END_DIALOG, IDD_NORMAL_END_DIALOG}) {
        SCOPED_TRACE(id);
        const ui::ControlTemplate* message = Resources().FindTemplate(id)->FindControl(IDC_MESSAGE_STATIC);
        ASSERT_NE(message, nullptr);
        // Without this style a static takes an ampersand as a mnemonic mark, and a path such as
        // "a&b.otf" would appear without it.
        EXPECT_TRUE(message->styles & ui::control_style::kNoPrefix);
    }
}

// Reads two bytes, low byte first: 28 00 in hex gives 40. The checked access throws on a file that
// is too short, which fails the test instead of reading past the end.
uint32_t U16At(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes.at(at) | (bytes.at(at + 1) << 8);
}

// Joins two 16-bit halves, the lower half first, under the same bounds check.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
    return U16At(bytes, at) | (U16At(bytes, at + 2) << 16);
}

TEST(ResourcesTest, TheIconFileHoldsTheDrawnIconAtThreeSizes) {
    const std::vector<uint8_t> file = MakeProgramIconFile();
    ASSERT_GE(file.size(), 6u);
    EXPECT_EQ(U16At(file, 0), 0u);
    EXPECT_EQ(U16At(file, 2), 1u);  // an icon
    ASSERT_EQ(U16At(file, 4), 3u);
    const int sizes[] = {16, 32, 48};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(sizes[i]);
        // A 6-byte header is followed by 16 bytes for each image, so the entries start at 6, 22
        // and 38.
        const size_t entry = 6 + 16 * i;
        const size_t side = static_cast<size_t>(sizes[i]);
        EXPECT_EQ(file.at(entry), side);
        EXPECT_EQ(file.at(entry + 1), side);
        EXPECT_EQ(U16At(file, entry + 6), 32u);  // bits per pixel
        const size_t length = U32At(file, entry + 8);
        const size_t offset = U32At(file, entry + 12);
        // The mask has one bit per pixel, with rows padded to 4 bytes: sides 16 and 32 take 4
        // bytes a row, side 48 takes 8. For side 16 the image is 40 + 1024 + 64 = 1128 bytes long.
        const size_t maskRow = (side + 31) / 32 * 4;
        ASSERT_EQ(length, 40 + side * side * 4 + maskRow * side);
        ASSERT_LE(offset + length, file.size());
        EXPECT_EQ(U32At(file, offset + 4), side);
        EXPECT_EQ(U32At(file, offset + 8), side * 2);  // colour and mask rows
        // The pixels, bottom row first, are the drawing's; the mask marks
        // the transparent corner.
        const ui::IconImage drawn = DrawProgramIcon(sizes[i]);
        const size_t pixels = offset + 40;
        for (const size_t y : {size_t{0}, side / 2, side - 1}) {
            for (const size_t x : {size_t{0}, side / 2}) {
                // Row y of the drawing is row side - 1 - y in the file. Stored as blue, green,
                // red, alpha, the four bytes read low byte first give the drawing's own ARGB
                // value.
                EXPECT_EQ(U32At(file, pixels + ((side - 1 - y) * side + x) * 4), drawn.argb[y * side + x])
                    << x << "," << y;
            }
        }
        const size_t mask = pixels + side * side * 4;
        // The top row is the last one in the mask, and the leftmost pixel is the highest bit of
        // its byte.
        EXPECT_EQ(file.at(mask + (side - 1) * maskRow) & 0x80, 0x80);       // top-left: transparent
        const size_t middle = side / 2;  // opaque: the tile
        // For side 16 the middle is 8, which is the highest bit of byte 1 in mask row 7; a clear
        // bit means opaque.
        EXPECT_EQ(file.at(mask + (side - 1 - middle) * maskRow + middle / 8) & (0x80 >> (middle % 8)), 0);
    }
}

TEST(ResourcesTest, TheCommittedIconFileMatchesTheDrawing) {
    const char* source = std::getenv("KANAFIX_SOURCE_DIR");
    // Must stop the test here, since a std::string cannot be built from a null pointer.
    ASSERT_NE(source, nullptr);
    std::ifstream in(std::string(source) + "/src/app/res/kanafix.ico", std::ios::binary);
    ASSERT_TRUE(in) << "run scripts/make-icon.sh";
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(committed == MakeProgramIconFile()) << "run scripts/make-icon.sh";
}

}  // namespace
}  // namespace kanafix::app
