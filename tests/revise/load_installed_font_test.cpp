// The worker itself and the loading of the installed font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine_fixture.h"
#include "revise/font_reviser.h"
#include "revise/font_source.h"
#include "revise/loaded_font.h"
#include "otf/known_tags.h"

namespace kanafix::revise {
namespace {

using testing::Bytes;
using testing::ProgressLog;

TEST(LoadedFontTest, StartsEmptyAndReleaseKeepsTheSerials) {
    EXPECT_EQ(FontReviser().kind, otf::kKindFontReviser);
    LoadedFont font;
    EXPECT_TRUE(font.bytes.empty());
    EXPECT_FALSE(font.view.Ok());
    EXPECT_FALSE(font.names.Ok());
    // Counts the zero bytes: all kSerialSize of them must be zero in a new font.
    EXPECT_EQ(std::count(font.serials.mac, font.serials.mac + otf::kSerialSize, 0),
              static_cast<long>(otf::kSerialSize));
    EXPECT_FALSE(font.FontRevision().has_value());

    // Set by hand, without a load, so that what is left after Release() can only be this value.
    std::memcpy(font.serials.mac, "SN", 2);
    ASSERT_TRUE(font.bytes.CopyFrom(testing::SampleFont()));
    font.Release();
    // The second call checks that releasing an already empty font does no harm.
    font.Release();
    EXPECT_TRUE(font.bytes.empty());
    EXPECT_EQ(std::memcmp(font.serials.mac, "SN", 2), 0);
}

// Loads a font straight from a path, with no catalogue or revision file. `font` is kept between
// loads in one test, so a test can look at it after a refused or stopped load, or load over it.
class LoadInstalledFontTest : public testing::EngineTest {
protected:
    RevisionStatus Load(const Bytes& bytes, ProgressLog* log = nullptr) {
        fontPath = dir.Write("fonts/N-QRZabc.otf", bytes);
        return LoadPath(fontPath, log);
    }
    // `log` is the callback's context, so a null log means reporting without one. `outcome` is
    // cleared before each load, but `font` is handed over as the last load left it.
    RevisionStatus LoadPath(const std::string& path, ProgressLog* log = nullptr) {
        PathFontSource source(path);
        outcome = {};
        return LoadFont(source, ProgressReporter(path, ProgressLog::Callback, log, 1, 0), font, outcome);
    }

    LoadedFont font;
    RevisionOutcome outcome;
};

TEST_F(LoadInstalledFontTest, LoadsEveryTableInDirectoryOrder) {
    ProgressLog log;
    ASSERT_EQ(Load(pair.installed, &log), kStatusOk);
    EXPECT_EQ(font.bytes, pair.installed);
    EXPECT_EQ(font.view.header().flavour, 2);
    const auto directory = testing::ReadDirectory(pair.installed);
    ASSERT_EQ(font.view.Records().size(), directory.size());
    // Records must keep the order of the directory: directorySlot equals the index, whatever the
    // tables' offsets are.
    for (size_t i = 0; i < directory.size(); ++i) {
        const otf::TableRecord& table = font.view.Records()[i];
        EXPECT_EQ(table.kind, otf::kKindInstalledTable);
        EXPECT_EQ(std::string(table.tagText), directory[i].tag);
        EXPECT_EQ(table.offset, directory[i].offset);
        EXPECT_EQ(table.directorySlot, static_cast<int32_t>(i));
    }
    // Compares addresses: Find() gives the record inside the view, not a copy. An absent tag gives
    // null, and so does "hea", because a mere beginning of a tag is no match.
    EXPECT_EQ(font.view.Find("head"), &font.view.Records()[3]);
    EXPECT_EQ(font.view.Find("GPOS"), nullptr);
    EXPECT_EQ(font.view.Find("hea"), nullptr);
    // The name table is parsed once, with the record 13 strings taken from it.
    EXPECT_TRUE(font.names.Ok());
    EXPECT_EQ(font.serials.mac[0], 'S');
    EXPECT_EQ(outcome.fontRevision, font.FontRevision());
    EXPECT_TRUE(outcome.fontRevision.has_value());

    // The whole list is compared, so a missing, repeated or additional report fails too.
    ASSERT_EQ(log.Currents(), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(log.reports[0].line1, fontPath + "の改訂をしています。");
    EXPECT_EQ(log.reports[0].line2, "N-QRZabcのファイルをオープンしています。");
    EXPECT_EQ(log.reports[1].line2, "N-QRZabcのファイルを読み込んでいます。");
    EXPECT_EQ(log.reports[2].line2, "タグデータを読み込みました。");
    EXPECT_EQ(log.reports[2].overall, 30);
}

TEST_F(LoadInstalledFontTest, ReportsOnlyWithAContext) {
    // The list is static and outlives a test, so reports left by an earlier one must be cleared
    // first. Any report made with a null context would land here.
    ProgressLog::withoutContext.clear();
    ASSERT_EQ(Load(pair.installed), kStatusOk);
    EXPECT_TRUE(ProgressLog::withoutContext.empty());
    EXPECT_EQ(font.view.Records().size(), 9u);
}

TEST_F(LoadInstalledFontTest, MissingOrEmptyFileIsUnusableWithoutReports) {
    ProgressLog log;
    // No report at all, not even the one at 10, may come for a file that is empty or cannot be
    // opened.
    EXPECT_EQ(Load(Bytes{}, &log), kStatusFontUnusable);
    EXPECT_TRUE(log.reports.empty());
    EXPECT_EQ(LoadPath(dir.Join("fonts/none.otf"), &log), kStatusFontUnusable);
    EXPECT_TRUE(log.reports.empty());
    // A folder is no font file.
    EXPECT_EQ(LoadPath(dir.Join("fonts"), &log), kStatusFontUnusable);
}

TEST_F(LoadInstalledFontTest, TrueTypeFontIsUnusableAfterReportsAt10And30) {
    testing::FontSpec spec = testing::SampleFontSpec();
    // 0x00010000 marks TrueType outlines. The font is refused before the report at 20, but the one
    // at 30 is still made, which gives 10 and 30.
    spec.sfntVersion = 0x00010000;
    ProgressLog log;
    EXPECT_EQ(Load(testing::BuildFont(spec), &log), kStatusFontUnusable);
    EXPECT_EQ(log.Currents(), (std::vector<int>{10, 30}));

    // A stop at 30 wins over the unusable font.
    ProgressLog stop;
    // The callback's answer at 30 must still count although the font has already been found
    // unusable.
    stop.stopAt = 30;
    EXPECT_EQ(Load(testing::BuildFont(spec), &stop), kStatusStopped);
}

TEST_F(LoadInstalledFontTest, RefusesTagsOutsideTheKnownOnes) {
    struct Case {
        const char* what;
        std::string tag;
    };
    // The length 4 given with "cma\0" keeps the zero byte in the tag; without it the string would
    // end after three characters.
    const Case cases[] = {
        {"digital signature table", "DSIG"},
        {"tag with a zero byte", std::string("cma\0", 4)},
        {"known tag in another case", "CMAP"},
    };
    for (const Case& c : cases) {
        testing::SampleFontOptions options;
        // Added to the default tags, so the odd tag is the only difference from a font that loads.
        options.tags.push_back(c.tag);
        EXPECT_EQ(Load(testing::SampleFont(options)), kStatusFontUnusable) << c.what;
    }
    // All fifteen known tags load.
    testing::SampleFontOptions all;
    // Replaces the default tags instead of adding to them, hence 15 records below and no
    // duplicates.
    all.tags.assign(std::begin(otf::KnownTableTags), std::end(otf::KnownTableTags));
    EXPECT_EQ(Load(testing::SampleFont(all)), kStatusOk);
    EXPECT_EQ(font.view.Records().size(), 15u);
}

TEST_F(LoadInstalledFontTest, RefusesDirectoryAndTablesPastTheFile) {
    Bytes shortDirectory = pair.installed;
    // Offset 4 holds the table count. 400 entries of 16 bytes after the 12-byte header would need
    // 6412 bytes.
    testing::SetU16(shortDirectory, 4, 400);  // 400 entries do not fit the file
    EXPECT_EQ(Load(shortDirectory), kStatusFontUnusable);

    Bytes longTable = pair.installed;
    // The third entry starts at 12 + 16 * 2 = 44 and its length field is 12 bytes in, at 56. A
    // length equal to the whole file runs past the end from any offset above zero.
    testing::SetU32(longTable, 12 + 16 * 2 + 12, static_cast<uint32_t>(pair.installed.size()));
    EXPECT_EQ(Load(longTable), kStatusFontUnusable);

    Bytes farTable = pair.installed;
    // The offset field of the same entry, at 52. Added in 32 bits, 0xFFFFFFF0 and a length of 16
    // or more would wrap round to a small number and seem to fit, so the bounds test must not rely
    // on such a sum.
    testing::SetU32(farTable, 12 + 16 * 2 + 8, 0xFFFFFFF0u);
    EXPECT_EQ(Load(farTable), kStatusFontUnusable);
}

TEST_F(LoadInstalledFontTest, StopsAtEachLoadingStep) {
    for (int step : {10, 20, 30}) {
        ProgressLog log;
        log.stopAt = step;
        EXPECT_EQ(Load(pair.installed, &log), kStatusStopped) << step;
        // The report that asked to stop is the last one: loading makes no further report after it.
        EXPECT_EQ(log.reports.back().current, step);
        // Step 10 runs first, while the fixture's font has not been loaded yet, so -1 is the value
        // of an unread header.
        if (step == 10) {
            EXPECT_EQ(font.view.header().flavour, -1) << "the offset table is not read after a stop at 10";
        }
    }
}

TEST_F(LoadInstalledFontTest, LoadingAgainStartsAfresh) {
    ASSERT_EQ(Load(pair.installed), kStatusOk);
    testing::SampleFontOptions fewer;
    // Three tables after nine: records added to those of the first load would give 12.
    fewer.tags = {"CFF ", "head", "name"};
    ASSERT_EQ(Load(testing::SampleFont(fewer)), kStatusOk);
    EXPECT_EQ(font.view.Records().size(), 3u);
}

}  // namespace
}  // namespace kanafix::revise
