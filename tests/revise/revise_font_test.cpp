// Revising one installed font in place, end to end: every outcome with what
// happens to the installed font and the temporary file, the progress
// figures and the stop requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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
        return FontReviser::ReviseFont(testing::TargetForPath(fontPath), {ProgressLog::Callback, log, count, index, {}})
            .status;
    }

    // Names in the installed font's folder.
    std::vector<std::string> FontFolderNames() const { return testing::NamesIn(dir.Join("fonts")); }

    void ExpectTimesSet() {
        platform::FileTime access = 0, modification = 0;
        ASSERT_TRUE(platform::Files().GetFileTimes(fontPath, access, modification));
        EXPECT_EQ(modification, ExpectedFileTime());
        EXPECT_EQ(access, ExpectedFileTime());
    }

    // Which file the installed font is now, and its modification time.
    std::pair<platform::FileIdentity, platform::FileTime> FontState() const {
        std::pair<platform::FileIdentity, platform::FileTime> state;
        std::unique_ptr<platform::OpenFolder> folder = platform::Files().OpenFolderNoLinks(dir.Join("fonts"));
        std::unique_ptr<platform::ReadableFile> file;
        if (folder && folder->OpenFile("N-QRZabc.otf", file) == platform::FileStatus::Ok) {
            state.first = file->Identity();
        }
        platform::FileTime access = 0;
        platform::Files().GetFileTimes(fontPath, access, state.second);
        return state;
    }
};

TEST_F(ReviseFontTest, RevisesInstallsAndVerifies) {
    Install();
#ifndef _WIN32
    ::chmod(fontPath.c_str(), 0644);
#endif
    ProgressLog log;
    ASSERT_EQ(Revise(&log), kStatusOk);
    ExpectTimesSet();  // before any read here moves the access time
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.expected);
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(fontPath).permissions(),
              static_cast<std::filesystem::perms>(0644));
#endif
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

// Every failure before the install leaves the installed font as it was and
// no file behind.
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
        {"head table off its 4-byte boundary", kStatusRevisionUnreadable,
         [](ReviseFontTest& t) {
             testing::RevisionSpec spec = testing::RevisionBetween(t.pair.installed, t.pair.vendorRevised);
             for (testing::RevisionRecord& record : spec.records) {
                 record.newOffset += record.tag == "head" ? 2 : 0;
             }
             t.Install(t.pair.installed, testing::BuildRevisionFile(spec));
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

#ifdef _WIN32
// A read-only installed font cannot be replaced: status 2, and it stays as
// it was, read-only.
TEST_F(ReviseFontTest, AReadOnlyFontGives2AndStaysAsItWas) {
    Install();
    const auto path = testing::PathFromText(fontPath);
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    const RevisionOutcome outcome = FontReviser::ReviseFont(testing::TargetForPath(fontPath), {});
    EXPECT_EQ(outcome.status, kStatusNotInstalled);
    EXPECT_EQ(outcome.failure.step, platform::FileStep::ReplaceFontFile);
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.installed);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none);
    EXPECT_EQ(FontFolderNames(), std::vector<std::string>{"N-QRZabc.otf"});
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}
#else
// The installed font is a symbolic link: it is neither read nor replaced,
// and both the link and the file it names stay as they were.
TEST_F(ReviseFontTest, AFontThatIsALinkIsRefused) {
    Install();
    const std::string real = dir.Write("elsewhere/real.otf", pair.installed);
    std::filesystem::remove(fontPath);
    std::filesystem::create_symlink(real, fontPath);
    EXPECT_EQ(Revise(), kStatusFontUnusable);
    EXPECT_TRUE(std::filesystem::is_symlink(fontPath));
    EXPECT_EQ(testing::ReadFileBytes(real), pair.installed);
    EXPECT_EQ(FontFolderNames(), std::vector<std::string>{"N-QRZabc.otf"});
}
#endif

// A failure at any step of putting the revised font in place: status 2,
// the installed font byte for byte as it was with its own times, no other
// file in its folder, and the failing step named.
platform::FileStep g_failingStep = platform::FileStep::None;

bool FailAtStep(platform::FileStep step) {
    return step != g_failingStep;
}

TEST_F(ReviseFontTest, AFailedInstallLeavesTheFontAsItWas) {
    using platform::FileStep;
    for (const FileStep step : {FileStep::OpenFontFile, FileStep::CreateNewFontFile, FileStep::SetNewFontOwner,
                                FileStep::WriteNewFontFile, FileStep::FlushNewFontFile, FileStep::ReadBackNewFontFile,
                                FileStep::SetNewFontTimes, FileStep::ReplaceFontFile}) {
        const char* name = texts::FileStepText(step, texts::Language::English);
        Install();
        const auto before = FontState();
        g_failingStep = step;
        platform::SetFileStepHook(FailAtStep);
        ProgressLog log;
        const RevisionOutcome outcome =
            FontReviser::ReviseFont(testing::TargetForPath(fontPath), {ProgressLog::Callback, &log, 1, 0, {}});
        EXPECT_EQ(outcome.status, kStatusNotInstalled) << name;
        platform::SetFileStepHook(nullptr);
        EXPECT_EQ(outcome.failure.step, step) << name;
        EXPECT_EQ(log.reports.back().current, 90) << name;
        EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.installed) << name;
        EXPECT_EQ(FontState(), before) << name;
        EXPECT_EQ(FontFolderNames(), std::vector<std::string>{"N-QRZabc.otf"}) << name;
    }
}

// Names planted in the font's folder, files and links alike, neither stop
// a run nor are touched by it.
TEST_F(ReviseFontTest, PlantedNamesInTheFontFolderAreLeftAlone) {
    Install();
    const std::string victim = dir.Write("victim", std::string("keep me"));
    std::vector<std::string> planted;
    for (int i = 0; i < 16; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, ".kanafix-%016x.tmp", i);
        planted.push_back(name);
#ifndef _WIN32
        if (i % 2 == 0) {
            std::filesystem::create_symlink(victim, dir.Join("fonts/") + name);
            continue;
        }
#endif
        {
            dir.Write(std::string("fonts/") + name, std::string("planted"));
        }
    }
    ASSERT_EQ(Revise(), kStatusOk);
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.expected);
    EXPECT_EQ(testing::ReadFileBytes(victim), testing::Text("keep me"));
    planted.push_back("N-QRZabc.otf");
    std::sort(planted.begin(), planted.end());
    EXPECT_EQ(FontFolderNames(), planted);
}

#ifndef _WIN32
// (On Windows the new file is deleted by the system until it is finished,
// and the replace is one call: the Windows file service tests cover it.)
// The process killed just before any step of the install: the font is the
// old one with its own times or the finished one with the fixed times, and
// the folder holds nothing else.
int g_killBefore = -1;
int g_stepsSeen = 0;

bool KillAtStep(platform::FileStep) {
    if (g_stepsSeen++ == g_killBefore) {
        ::kill(::getpid(), SIGKILL);
    }
    return true;
}

TEST_F(ReviseFontTest, AKillBetweenAnyTwoStepsLeavesTheOldFontOrTheFinishedOne) {
    // open, create, owner, write, flush, read back, times, rename, flush
    // folder, and past the last step
    constexpr int kSteps = 10;
    bool sawOld = false;
    bool sawNew = false;
    for (int kill = 0; kill < kSteps; ++kill) {
        Install();
        struct stat before {};
        ASSERT_EQ(::stat(fontPath.c_str(), &before), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            g_killBefore = kill;
            platform::SetFileStepHook(KillAtStep);
            ::_exit(FontReviser::ReviseFont(testing::TargetForPath(fontPath), {}).status);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status);
        EXPECT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << kill;
        const Bytes now = testing::ReadFileBytes(fontPath);
        struct stat after {};
        ASSERT_EQ(::stat(fontPath.c_str(), &after), 0);
        if (now == pair.installed) {
            sawOld = true;
            EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << kill;
        } else {
            sawNew = true;
            EXPECT_EQ(now, pair.expected) << kill;
            EXPECT_EQ(after.st_mtim.tv_sec, ExpectedFileTime()) << kill;
        }
        EXPECT_EQ(FontFolderNames(), std::vector<std::string>{"N-QRZabc.otf"}) << kill;
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}

#endif  // !_WIN32

TEST_F(ReviseFontTest, VerifyWrittenFontComparesTheWholeWordSum) {
    const std::string path = dir.Write("file", Bytes{0, 0, 0, 1, 0, 0, 0, 2, 9});
    EXPECT_EQ(FontReviser::VerifyWrittenFont(path, 3), 1);
    EXPECT_EQ(FontReviser::VerifyWrittenFont(path, 4), 0);
    EXPECT_EQ(FontReviser::VerifyWrittenFont(dir.Join("none"), 0), 0);
    EXPECT_EQ(FontReviser::VerifyWrittenFont(dir.Write("empty", Bytes{}), 0), 0);
}

}  // namespace
}  // namespace kanafix::revise
