// Revising one installed font in place, end to end: every outcome with what
// happens to the installed font and the temporary file, the progress
// figures and the stop requests.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sys/stat.h>

#include "engine_fixture.h"
#include "revise/font_reviser.h"
#include "revise/progress_report.h"

namespace kanafix::revise {
namespace {

using testing::Bytes;
using testing::ProgressLog;

// 1 December 2010, 00:00:00 in the local time zone, computed apart from the
// platform.
int64_t ExpectedFileTime() {
    std::tm local{};
    local.tm_year = 2010 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 1;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

class ReviseFontTest : public testing::EngineTest {
public:
    RevisionStatus Revise(ProgressLog* log = nullptr, int count = 1, int index = 0) {
        FontReviser reviser;
        return reviser.ReviseFont(fontPath, ProgressLog::Callback, log, count, index);
    }

    void ExpectTimesSet() {
        struct stat st {};
        ASSERT_EQ(::stat(fontPath.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, ExpectedFileTime());
        EXPECT_EQ(st.st_atim.tv_sec, ExpectedFileTime());
    }
};

TEST_F(ReviseFontTest, RevisesInstallsAndVerifies) {
    Install();
    ::chmod(fontPath.c_str(), 0644);
    ProgressLog log;
    ASSERT_EQ(Revise(&log), kStatusOk);
    ExpectTimesSet();  // before any read here moves the access time
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.expected);
    EXPECT_EQ(std::filesystem::status(fontPath).permissions(),
              static_cast<std::filesystem::perms>(0644));
    EXPECT_TRUE(TempFiles().empty());

    EXPECT_EQ(log.Currents(), (std::vector<int>{10, 20, 30, 40, 55, 65, 75, 90, 100}));
    for (const testing::Report& report : log.reports) {
        EXPECT_EQ(report.line1, fontPath + "の改訂をしています。");
        EXPECT_EQ(report.overall, report.current);
    }
    EXPECT_EQ(log.reports.back().line2, "テンポラリフォルダからファイルをコピーしています。");
}

TEST_F(ReviseFontTest, WithoutAContextTheLoadingStepsAreNotReported) {
    Install();
    ProgressLog::withoutContext.clear();
    ASSERT_EQ(Revise(), kStatusOk);
    EXPECT_EQ(ProgressLog::withoutContext, (std::vector<int>{40, 55, 65, 75, 90, 100}));
}

TEST_F(ReviseFontTest, OverallFiguresForTheSecondOfThreeFonts) {
    Install();
    ProgressLog log;
    ASSERT_EQ(Revise(&log, 3, 1), kStatusOk);
    std::vector<int> overall;
    for (const testing::Report& report : log.reports) {
        overall.push_back(report.overall);
    }
    // 33 + current / 3 in integers; 90 and 100 in floating point.
    EXPECT_EQ(overall, (std::vector<int>{36, 39, 43, 46, 51, 54, 58, 63, 66}));
}

TEST(OverallPercentTest, IntegerAndFloatingFiguresDiffer) {
    // Font 4 of 7: 42 + 12 = 54 in integers, 42.86 + 12.86 = 55.71 in floating point.
    EXPECT_EQ(OverallPercent(3, 7, 90), 54);
    EXPECT_EQ(OverallPercentFloating(3, 7, 90), 55);
    EXPECT_EQ(OverallPercentFloating(3, 7, 100), 57);
    EXPECT_EQ(OverallPercent(1, 3, 10), 36);
    EXPECT_EQ(OverallPercentFloating(2, 3, 100), 100);
    EXPECT_EQ(OverallPercent(0, 0, 40), 40);  // no division by zero
}

TEST(BaseNameTest, FileNameWithoutFolderAndExtension) {
    EXPECT_EQ(BaseName("/usr/share/fonts/N-QRZabc.otf"), "N-QRZabc");
    EXPECT_EQ(BaseName("/fonts/N-QRZabc.old.otf"), "N-QRZabc.old");
    EXPECT_EQ(BaseName("/fonts.d/N-QRZabc"), "N-QRZabc");
    EXPECT_EQ(BaseName("N-QRZabc.otf"), "N-QRZabc");
}

// Every failure before the copy leaves the installed font as it was and no
// temporary file behind.
TEST_F(ReviseFontTest, FailuresBeforeTheCopyLeaveEverythingAsItWas) {
    struct Case {
        const char* what;
        RevisionStatus status;
        std::function<void(ReviseFontTest&)> arrange;
    };
    const Case cases[] = {
        {"installed font not OpenType CFF", kStatusFontUnusable,
         [](ReviseFontTest& t) {
             Bytes font = t.pair.installed;
             testing::SetU32(font, 0, 0x00010000);
             t.Install(font, t.pair.revision);
         }},
        {"no record 13 pair: the revision file is not even read", kStatusFontUnusable,
         [](ReviseFontTest& t) {
             testing::FontSpec spec = testing::SampleFontSpec(testing::InstalledOptions());
             spec.tables[7].bytes = testing::MakeNameTable({{1, 0, 0, 13, testing::Text("SN")}});
             t.Install(testing::BuildFont(spec), t.pair.revision);
             std::filesystem::remove(t.revisionPath);
         }},
        {"revision file removed after the catalogue was built", kStatusRevisionUnreadable,
         [](ReviseFontTest& t) {
             t.Install();
             std::filesystem::remove(t.revisionPath);
         }},
        {"revision that does not fit", kStatusFontUnusable,
         [](ReviseFontTest& t) {
             testing::RevisionSpec spec = testing::RevisionBetween(t.pair.installed, t.pair.vendorRevised);
             spec.records.erase(spec.records.begin());  // not the last table of the font
             t.Install(t.pair.installed, testing::BuildRevisionFile(spec));
         }},
        {"temporary folder missing", kStatusNotInstalled,
         [](ReviseFontTest& t) {
             t.Install();
             t.fake.tempFolder = t.dir.Join("gone") + "/";
         }},
    };
    for (const Case& c : cases) {
        c.arrange(*this);
        const Bytes before = testing::ReadFileBytes(fontPath);
        EXPECT_EQ(Revise(), c.status) << c.what;
        EXPECT_EQ(testing::ReadFileBytes(fontPath), before) << c.what;
        EXPECT_TRUE(TempFiles().empty()) << c.what;
        fake.tempFolder = tempFolder;
    }
}

TEST_F(ReviseFontTest, FontWithoutACatalogueEntryGives1) {
    // Found through the suffix rule: N-QRZN-QRZabc.otf ends in N-QRZabc.otf.
    Install();
    fontPath = dir.Write("fonts/N-QRZN-QRZabc.otf", pair.installed);
    EXPECT_EQ(Revise(), kStatusFontUnusable);
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.installed);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(ReviseFontTest, StopBeforeTheCopyLeavesTheFontUnchanged) {
    for (int step : {10, 20, 30, 40, 55, 65, 75, 90}) {
        Install();
        ProgressLog log;
        log.stopAt = step;
        EXPECT_EQ(Revise(&log), kStatusStopped) << step;
        EXPECT_EQ(log.reports.back().current, step) << step;
        EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.installed) << step;
        EXPECT_TRUE(TempFiles().empty()) << step;
    }
}

TEST_F(ReviseFontTest, StopAt100StillFinishesTheFont) {
    Install();
    ProgressLog log;
    log.stopAt = 100;
    EXPECT_EQ(Revise(&log), kStatusStopped);
    ExpectTimesSet();
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.expected);
    EXPECT_TRUE(TempFiles().empty());
}

// The installed font is a symbolic link: the copy refuses to write through
// it, and both the link and the file it names stay as they were.
TEST_F(ReviseFontTest, FailedCopyLeavesTheInstalledFontByteForByte) {
    Install();
    const std::string real = dir.Write("elsewhere/real.otf", pair.installed);
    std::filesystem::remove(fontPath);
    std::filesystem::create_symlink(real, fontPath);
    EXPECT_EQ(Revise(), kStatusNotInstalled);
    EXPECT_TRUE(std::filesystem::is_symlink(fontPath));
    EXPECT_EQ(testing::ReadFileBytes(real), pair.installed);
    EXPECT_TRUE(TempFiles().empty());
}

// Failures after the copy: the revised font stays in place, status 2.
class FailingAfterCopy : public testing::FakePlatform {
public:
    bool failTimes = false;
    bool damageCopy = false;

    platform::FileStatus SetFileTimes(const std::string& path, platform::FileTime time) override {
        return failTimes ? platform::FileStatus::OpenFailed : FakePlatform::SetFileTimes(path, time);
    }
    platform::FileStatus ReplaceFile(const std::string& source, const std::string& target) override {
        const platform::FileStatus status = FakePlatform::ReplaceFile(source, target);
        if (damageCopy && status == platform::FileStatus::Ok) {
            std::vector<uint8_t> bytes;
            ReadWholeFile(target, bytes, 1 << 30);
            bytes.back() ^= 0x5A;
            WriteFileAtomically(target, bytes);
        }
        return status;
    }
};

TEST_F(ReviseFontTest, FailuresAfterTheCopyGive2WithTheRevisedFontInPlace) {
    for (int which = 0; which < 2; ++which) {
        FailingAfterCopy failing;
        failing.tempFolder = tempFolder;
        failing.failTimes = which == 0;
        failing.damageCopy = which == 1;
        platform::ScopedPlatform scopedFailing(failing);
        Install();
        ProgressLog log;
        log.stopAt = 100;  // a failure afterwards wins over the stop
        EXPECT_EQ(Revise(&log), kStatusNotInstalled) << which;
        const Bytes now = testing::ReadFileBytes(fontPath);
        EXPECT_EQ(now.size(), pair.expected.size()) << which;
        if (which == 0) {
            EXPECT_EQ(now, pair.expected);
        }
        EXPECT_TRUE(TempFiles().empty()) << which;
    }
}

TEST_F(ReviseFontTest, PlantedTemporaryNameIsLeftAlone) {
    Install();
    fake.randomValues = {17, 18};
    const std::string victim = dir.Write("victim", std::string("keep me"));
    std::filesystem::create_symlink(victim, tempFolder + "129116160017");
    ASSERT_EQ(Revise(), kStatusOk);
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.expected);
    EXPECT_EQ(testing::ReadFileBytes(victim), testing::Text("keep me"));
    EXPECT_EQ(TempFiles(), (std::vector<std::string>{"129116160017"}));
}

TEST_F(ReviseFontTest, VerifyWrittenFontComparesTheWholeWordSum) {
    const std::string path = dir.Write("file", Bytes{0, 0, 0, 1, 0, 0, 0, 2, 9});
    FontReviser reviser;
    EXPECT_EQ(reviser.VerifyWrittenFont(path, 3), 1);
    EXPECT_EQ(reviser.VerifyWrittenFont(path, 4), 0);
    EXPECT_EQ(reviser.VerifyWrittenFont(dir.Join("none"), 0), 0);
    EXPECT_EQ(reviser.VerifyWrittenFont(dir.Write("empty", Bytes{}), 0), 0);
}

}  // namespace
}  // namespace kanafix::revise
