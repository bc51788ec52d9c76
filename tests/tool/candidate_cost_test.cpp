// `kanafix-tool revise` as root over a user who plants fonts on the search
// path that cost the user next to nothing and root a great deal: eligible
// copies grown to 1 GiB, or given a hole, by extending the file without
// writing it (a sparse file). They are passed over with their reason, read
// no further than the eligibility test, and nothing of them is kept; root's
// font and the user's real one are revised and kept. Needs root and the
// user nobody (65534); POSIX only.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "revise/eligibility.h"
#include "revise/engine_fixture.h"
#include "support/temp_dir.h"
#include "tool/other_user.h"
#ifndef _WIN32
#include "tool/pseudo_terminal.h"
#endif
#include "tool/kept_copies.h"
#include "tool/tool_runner.h"

namespace kanafix::testing {
namespace {

#ifndef _WIN32

namespace fs = std::filesystem;

// True when the file system of `folder` keeps holes: a file extended by
// 1 MiB past its end is told to have one.
bool KeepsHoles(const std::string& folder) {
    const std::string probe = folder + "/hole-probe";
    const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    bool holes = fd >= 0 && ::ftruncate(fd, 1 << 20) == 0 && ::lseek(fd, 0, SEEK_HOLE) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    ::unlink(probe.c_str());
    return holes;
}

class CandidateCostTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = OtherUserUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        if (!KeepsHoles(temp.folder())) {
            GTEST_SKIP() << "the file system keeps no holes";
        }
        fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        host = temp.MakeFolder("host");
        temp.Write("host/N-QRZabc.bin", pair.revision);
        fonts = temp.MakeFolder("fonts");
        rootFont = temp.Write("fonts/root/N-QRZabc.otf", pair.installed);
        home = temp.MakeFolder("fonts/home");
        userFont = temp.Write("fonts/home/real/N-QRZabc.otf", pair.installed);
        for (const std::string& path : {home, home + "real", userFont}) {
            ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
        }
        backups = output.Join("backups");
    }

    // Runs the shell command `script` as the user, in their folder.
    ProgramResult AsUser(const std::string& script) const { return AsOtherUser(output, "cd " + home + " && " + script); }

    // The copies below the backup folder, sorted.
    std::vector<std::string> Kept() const {
        std::vector<std::string> kept;
        if (fs::exists(backups)) {
            for (const auto& item : fs::recursive_directory_iterator(backups)) {
                if (item.is_regular_file() && item.path().extension() == ".kanafix-backup") {
                    kept.push_back(item.path().string());
                }
            }
        }
        std::sort(kept.begin(), kept.end());
        return kept;
    }

    const FontPair pair = StandardPair();
    TempDir temp;
    TempDir output;
    std::string host, fonts, rootFont, home, userFont, backups;
};

TEST_F(CandidateCostTest, OutsizedAndSparseCandidatesArePassedOverAndNothingOfThemIsKept) {
    // The user's plants: copies of their font extended without a write.
    const uint64_t bound = revise::LargestUsefulCandidate(static_cast<uint32_t>(pair.expected.size()));
    struct Plant {
        const char* folder;
        const char* size;  // as truncate takes it
        std::string reason;
    };
    const Plant plants[] = {
        {"big1", "1G", "(1073741824 bytes, more than its revision file can use (at most " + std::to_string(bound) +
                           " bytes))"},
        {"big2", "1G", "(1073741824 bytes, more than its revision file can use"},
        {"holed", "+512K", "(the file has holes (a sparse file), which no installed copy of the font has)"},
    };
    std::string script = "true";
    for (const Plant& plant : plants) {
        const std::string font = std::string(plant.folder) + "/N-QRZabc.otf";
        script += std::string(" && mkdir ") + plant.folder + " && cat real/N-QRZabc.otf > " + font +
                  " && truncate -s " + plant.size + " " + font;
    }
    const ProgramResult planted = AsUser(script);
    ASSERT_EQ(planted.exitCode, 0) << FileText(output.Join("user.err"));

    // The dry run's JSON names each plant with its reason.
    const ToolResult preview = RunTool(output, {"revise", "--dry-run", "--json", "--host", host, fonts});
    EXPECT_EQ(preview.exitCode, 0) << preview.err;
    for (const Plant& plant : plants) {
        const std::string path = home + plant.folder + "/N-QRZabc.otf";
        EXPECT_TRUE(JsonHolds(output, preview.out,
                              "[f['status'] for f in d['fonts'] if f['path'] == '" + path + "'] == ['passed-over'] and "
                              "all(f['reason'] for f in d['fonts'] if f['path'] == '" + path + "')"))
            << path << "\n" << preview.out;
    }

    const ToolResult run = RunTool(output, {"revise", "--yes", "--host", host, "--backup", backups, fonts},
                                   TemporaryFolderVariables(temp.MakeFolder("tmp")));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const Plant& plant : plants) {
        const std::string path = home + plant.folder + "/N-QRZabc.otf";
        EXPECT_TRUE(Contains(run.err, "passed over: " + path + " " + plant.reason)) << run.err;
    }
    EXPECT_EQ(ReadFileBytes(rootFont), pair.expected);
    EXPECT_EQ(ReadFileBytes(userFont), pair.expected);
    // Only the two real fonts are kept.
    std::vector<std::string> real{BackupOf(backups, rootFont), BackupOf(backups, userFont)};
    std::sort(real.begin(), real.end());
    EXPECT_EQ(Kept(), real);
}

// The user gives their font a hole after the search, while the tool waits
// for its confirmation: the revision does not read it whole or keep it, but
// skips it as no longer eligible; root's font is revised all the same.
TEST_F(CandidateCostTest, AFontGivenAHoleAfterTheSearchIsSkippedUnread) {
    bool prompted = false;
    const TerminalAnswer answer{"[y/N] ",
                                [&] {
                                    prompted = true;
                                    const ProgramResult grown = AsUser("truncate -s 1G real/N-QRZabc.otf");
                                    EXPECT_EQ(grown.exitCode, 0) << FileText(output.Join("user.err"));
                                },
                                "y"};
    const TerminalResult run = RunToolOnTerminal({"revise", "--host", host, "--backup", backups, fonts}, 200,
                                                 TemporaryFolderVariables(temp.MakeFolder("tmp")), &answer);
    ASSERT_TRUE(prompted) << run.screen;
    EXPECT_TRUE(Contains(run.screen, "skipped '" + userFont +
                                         "': after the search it is no longer a font this revision applies to"))
        << run.screen;
    EXPECT_EQ(ReadFileBytes(rootFont), pair.expected);
    EXPECT_EQ(Kept(), std::vector<std::string>{BackupOf(backups, rootFont)});
}

#endif  // !_WIN32

}  // namespace
}  // namespace kanafix::testing
