// Progress lines on a terminal: cut by display width at character
// boundaries, names shortened in the middle, and the width asked at every
// redraw so a resized terminal gets lines that fit it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "revise/progress_report.h"
#include "tool/console.h"
#include "tool/display_width.h"
#include "tool/report/progress_printer.h"

namespace kanafix::tool {
namespace {

TEST(DisplayWidth, WideCharactersTakeTwoColumnsAndCutsKeepCharactersWhole) {
    EXPECT_EQ(DisplayWidth("abc"), 3);
    EXPECT_EQ(DisplayWidth("改訂"), 4);
    EXPECT_EQ(DisplayWidth("ｱｲ"), 2) << "halfwidth katakana take one column";
    EXPECT_EQ(DisplayWidth("Ａ１"), 4) << "fullwidth forms take two";
    // The a takes one column and 改 would need two more, three in all, so the cut leaves a column
    // unused.
    EXPECT_EQ(CutToWidth("a改訂", 2), "a") << "never half a wide character";
    EXPECT_EQ(CutToWidth("a改訂", 3), "a改");
    EXPECT_EQ(CutToWidth("\xE6\x94", 5), "\xE6\x94") << "broken bytes count one column each";

    const std::string path = "/usr/share/fonts/とても長い名前のフォルダ/N-QRZTorivane-Regular.otf";
    // The path takes 67 columns (17 for the folders before the Japanese name, 24 for its twelve
    // characters, 26 for the rest), so each of these widths forces a cut.
    for (int columns : {10, 20, 31, 40}) {
        const std::string shortened = ShortenMiddle(path, columns);
        EXPECT_LE(DisplayWidth(shortened), columns) << shortened;
        EXPECT_NE(shortened.find("..."), std::string::npos) << shortened;
        EXPECT_EQ(shortened.front(), '/') << "the start is kept";
    }
    EXPECT_TRUE(ShortenMiddle(path, 40).ends_with("Regular.otf")) << "the end, with the file name, is kept";
    // Text that already fits comes back without dots.
    EXPECT_EQ(ShortenMiddle("short", 10), "short");
}

// The lines one redraw drew: the text between the erase-line sequences.
std::vector<std::string> DrawnLines(const std::string& drawn) {
    std::vector<std::string> lines;
    for (size_t at = drawn.find("\x1b[2K"); at != std::string::npos; at = drawn.find("\x1b[2K", at)) {
        // Steps over the four bytes of the erase sequence to the text behind it.
        at += 4;
        // With no line break left, find gives npos and substr simply takes the rest.
        lines.push_back(drawn.substr(at, drawn.find('\n', at) - at));
    }
    return lines;
}

TEST(ProgressPrinter, EveryRedrawFitsTheWidthOfThatMoment) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    int columns = 60;
    // The lambda holds `columns` by reference, so assigning to it later acts like resizing the
    // terminal.
    Console console{in, out, err, false, true, Language::Japanese, [&] { return columns; }};
    ProgressPrinter printer(console);
    const std::string font = "/usr/share/fonts/とても長い名前のフォルダ/N-QRZTorivane-Regular.otf";
    // The steps down, 60 to 30 and 80 to 45, are the ones a remembered width would fail.
    for (int width : {60, 30, 80, 45}) {
        columns = width;
        // Emptied before each call, so DrawnLines sees a single redraw.
        err.str("");
        printer.Report({50, 65, revise::kStepWritingSerial, font});
        const std::vector<std::string> lines = DrawnLines(err.str());
        ASSERT_EQ(lines.size(), 2u) << err.str();
        for (const std::string& line : lines) {
            // Strictly less: the last column stays free, since filling it can make a terminal
            // wrap.
            EXPECT_LT(DisplayWidth(line), width) << line;
        }
        if (width >= 60) {
            EXPECT_TRUE(lines[0].ends_with("の改訂をしています。")) << "the words stay, the path gives way";
        }

        err.str("");
        printer.Search("/home/ユーザ/とても長い名前のフォルダ/さらに長い名前のフォルダ/", 1234, 5);
        const std::vector<std::string> search = DrawnLines(err.str());
        ASSERT_GE(search.size(), 1u);
        EXPECT_LT(DisplayWidth(search[0]), width) << search[0];
        // The counts come first and take 27 columns, so they survive even at width 30; the folder
        // name is what gets cut.
        EXPECT_TRUE(search[0].starts_with("フォルダ 1234  フォント 5  ")) << search[0];
    }
}

TEST(ProgressPrinter, QuietDrawsNothingAndPlainLinesOffATerminalOnlyWhenAsked) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    Console terminal{in, out, err, false, true, Language::English, [] { return 60; }};
    ProgressPrinter quiet(terminal, true);
    quiet.Report({10, 10, revise::kStepOpening, "/f/a.otf"});
    quiet.Search("/x/", 1, 1);
    EXPECT_EQ(err.str(), "");

    // Off a terminal nothing unless progress lines were asked for.
    Console plain{in, out, err, false, false, Language::English, {}};
    ProgressPrinter unasked(plain);
    unasked.Report({10, 20, revise::kStepOpening, "/f/a.otf"});
    EXPECT_EQ(err.str(), "");
    // A second printer is made after this, so the test does not depend on when a printer reads the
    // flag.
    plain.progressLines = true;
    ProgressPrinter printer(plain);
    printer.Search("/x/", 1, 1);
    printer.Report({10, 20, revise::kStepOpening, "/f/a.otf"});
    printer.Report({30, 40, revise::kStepTagsRead, "/f/a.otf"});
    printer.Report({50, 50, revise::kStepReading, "/f/b\x1b.otf"});
    // The search left no line, and the heading appears once per font, not once per step. The
    // control byte in the second name is written out as \x1B, so it cannot act on a terminal.
    EXPECT_EQ(err.str(),
              "Revising /f/a.otf\n 10%  20%  Opening a\n 30%  40%  Table data read\n"
              "Revising /f/b\\x1B.otf\n 50%  50%  Reading b\\x1B\n");
}

}  // namespace
}  // namespace kanafix::tool
