// Dialog fonts on Qt: the installed families that stand in for the
// templates' faces, and the text a Qt widget shows.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include "ui/dialog_template.h"
#include "ui/qt/qt_fonts.h"
#include "ui/qt/qt_text.h"

namespace kanafix::ui {
namespace {

TEST(DialogUnitsTest, TemplateFontsMapToTheInstalledJapaneseGothics) {
    EXPECT_EQ(qt::MappedFamily("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    // The generic dialog face is proportional, as the proportional gothic is.
    EXPECT_EQ(qt::MappedFamily("MS Shell Dlg"), QStringLiteral("IPAPGothic"));
    const int dpi = static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchY() + 0.5);
    const QFontInfo proportional(qt::DialogFont("ＭＳ Ｐゴシック", 9));
    EXPECT_EQ(proportional.family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(proportional.pixelSize(), PointsToPixels(9, dpi));
    const QFontInfo shell(qt::DialogFont("MS Shell Dlg", 8));
    EXPECT_EQ(shell.family(), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(shell.pixelSize(), PointsToPixels(8, dpi));
}

TEST(DialogUnitsTest, LineBreaksOfEveryKindBreakTheShownText) {
    EXPECT_EQ(qt::DisplayText("一\r\n二\n三\r四"), QStringLiteral("一\n二\n三\n四"));
}

}  // namespace
}  // namespace kanafix::ui
