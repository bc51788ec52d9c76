// `revise --backup DIR` and `restore DIR` run as root over a user who owns
// folders on the search path and changes them at the moment that matters:
// after the backup (before the restore) or after the search (at the
// confirmation, before the backup). Root's own fonts elsewhere must stay
// root's, and the copies must be of the font that was revised.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "revise/engine_fixture.h"
#include "support/temp_dir.h"
#include "tool/kept_copies.h"
#include "tool/tool_runner.h"
#ifndef _WIN32
#include "tool/pseudo_terminal.h"
#endif

namespace kanafix::testing {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
constexpr uid_t kUser = 65534;  // the user nobody
constexpr char kFontName[] = "N-QRZabc.otf";

struct Owner {
    uid_t uid = 0;
    mode_t mode = 0;
};

Owner OwnerOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return {st.st_uid, st.st_mode & 07777};
}

void GiveToUser(const std::string& path) {
    ASSERT_EQ(::lchown(path.c_str(), kUser, kUser), 0) << path;
}

// A user's font three folders below the search root ("u/x/y"), every folder
// from "u" on and the font the user's own; root's own font (mode 0600) in a
// root-only folder outside the searched root, laid out as "x" is, so that
// "u/x" swapped for a link to it leads to root's font under the user's path.
struct Scene {
    Scene() {
        pair = StandardPair();
        host = temp.MakeFolder("host");
        temp.Write("host/N-QRZabc.bin", pair.revision);
        fonts = temp.MakeFolder("fonts");
        userFont = temp.Write(std::string("fonts/u/x/y/") + kFontName, pair.installed);
        for (const char* part : {"fonts/u", "fonts/u/x", "fonts/u/x/y"}) {
            GiveToUser(temp.Join(part));
        }
        GiveToUser(userFont);
        rootFolder = temp.MakeFolder("root-only");
        EXPECT_EQ(::chmod(rootFolder.c_str(), 0700), 0);
        rootFont = temp.Write(std::string("root-only/y/") + kFontName, pair.installed);
        EXPECT_EQ(::chmod(rootFont.c_str(), 0600), 0);
        backups = output.Join("backups");
    }

    std::vector<std::string> ReviseArgs(bool yes) {
        std::vector<std::string> args{"revise", "--host", host, "--backup", backups};
        if (yes) {
            args.push_back("--yes");
        }
        args.push_back(fonts);
        return args;
    }

    ToolResult Revise() {
        return RunTool(output, ReviseArgs(true), TemporaryFolderVariables(temp.MakeFolder("tmp")));
    }

    ToolResult Restore() { return RunTool(output, {"restore", "--yes", backups}); }

    // The copy the first run kept.
    std::string Copy() const { return BackupOf(backups, userFont); }

    // The record's entry of the one copy the first run kept.
    std::string Entry() const {
        for (const auto& item : fs::directory_iterator(RunFolders(backups).at(0) + "/kanafix-backup.entries")) {
            return item.path().string();
        }
        return {};
    }

    // DIR as the version before run folders left it: the first run's
    // copies and its folder of entries in DIR itself.
    void AsBeforeRunFolders() {
        const std::string run = RunFolders(backups).at(0);
        for (const auto& item : fs::directory_iterator(run)) {
            fs::rename(item.path(), fs::path(backups) / item.path().filename());
        }
        fs::remove(run);
    }

    // The user's swap: "u/x" moved aside and a link to root's folder, or a
    // new folder of the user's with a font of the user's, put in its place.
    void SwapUserFolder(bool forLink) {
        const std::string x = temp.Join("fonts/u/x");
        fs::rename(x, temp.Join("fonts/u/x.old"));
        if (forLink) {
            fs::create_directory_symlink(rootFolder, x);
            ASSERT_EQ(::lchown(x.c_str(), kUser, kUser), 0);
            return;
        }
        const std::string font = temp.Write(std::string("fonts/u/x/y/") + kFontName, pair.installed);
        for (const std::string& path : {x, temp.Join("fonts/u/x/y"), font}) {
            GiveToUser(path);
        }
    }

    FontPair pair;
    TempDir temp;
    TempDir output;
    std::string host;
    std::string fonts;
    std::string userFont;
    std::string rootFolder;
    std::string rootFont;
    std::string backups;
};

class BackupSwapTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root to give folders to a second user (the user nobody)";
        }
    }
};

TEST_F(BackupSwapTest, RestoreGoesOnlyIntoTheFolderTheCopyWasMadeFrom) {
    for (const bool forLink : {true, false}) {
        Scene t;
        const ToolResult revised = t.Revise();
        ASSERT_EQ(revised.exitCode, 0) << revised.err;
        ASSERT_EQ(ReadFileBytes(t.userFont), t.pair.expected);
        t.SwapUserFolder(forLink);
        const std::string swappedIn = t.temp.Join(std::string("fonts/u/x/y/") + kFontName);
        const Bytes before = ReadFileBytes(swappedIn);

        const ToolResult restored = t.Restore();
        EXPECT_EQ(restored.exitCode, 2) << restored.err;
        EXPECT_TRUE(Contains(restored.err, "cannot put back '" + t.userFont + "': ")) << restored.err;
        EXPECT_TRUE(Contains(restored.err, forLink ? "cannot be reached without following a link"
                                                   : "not the one the copy was made from"))
            << restored.err;
        EXPECT_EQ(ReadFileBytes(t.rootFont), t.pair.installed);
        EXPECT_EQ(OwnerOf(t.rootFont).uid, 0u);
        EXPECT_EQ(OwnerOf(t.rootFont).mode, 0600u);
        EXPECT_EQ(ReadFileBytes(swappedIn), before) << "nothing is written where the user points";
        EXPECT_EQ(ReadFileBytes(t.temp.Join(std::string("fonts/u/x.old/y/") + kFontName)), t.pair.expected);
    }
}

TEST_F(BackupSwapTest, RestoreRefusesWhatOthersMayChange) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
        std::string message;
    };
    const Case cases[] = {
        {"backup folder writable by all", [](Scene& t) { ASSERT_EQ(::chmod(t.backups.c_str(), 0777), 0); },
         "other users may change it; nothing was put back"},
        {"backup folder of the user", [](Scene& t) { GiveToUser(t.backups); },
         "other users may change it; nothing was put back"},
        {"a copy's folder of the user", [](Scene& t) { GiveToUser(RunFolders(t.backups).at(0) + t.temp.Join("fonts/u")); },
         "a folder of the kept copy may be changed by other users"},
        {"the run's folder of the user", [](Scene& t) { GiveToUser(RunFolders(t.backups).at(0)); },
         "its backup record may be changed by other users; nothing was put back"},
        {"the user's set-id copy",
         [](Scene& t) {
             const std::string copy = t.Copy();
             fs::remove(copy);
             t.output.Write(copy.substr(t.output.folder().size()), std::string("the user's bytes"));
             GiveToUser(copy);
             ASSERT_EQ(::chmod(copy.c_str(), 04755), 0);
         },
         "the kept copy may be changed by other users or has a set-id mode"},
        {"a set-id mode recorded",
         [](Scene& t) {
             const std::string record = t.Entry();
             std::string text = FileText(record);
             text.replace(text.rfind('\t') + 1, std::string::npos, "4755\n");
             fs::remove(record);
             t.output.Write(record.substr(t.output.folder().size()), text);
             ASSERT_EQ(::chmod(record.c_str(), 0600), 0);
         },
         "the recorded mode has set-id bits"},
        {"the record writable by all",
         [](Scene& t) { ASSERT_EQ(::chmod(t.Entry().c_str(), 0666), 0); },
         "its backup record may be changed by other users; nothing was put back"},
        {"no record",
         [](Scene& t) { fs::remove_all(RunFolders(t.backups).at(0) + "/kanafix-backup.entries"); },
         "holds no backup record"},
    };
    for (const Case& c : cases) {
        Scene t;
        const ToolResult revised = t.Revise();
        ASSERT_EQ(revised.exitCode, 0) << revised.err;
        c.change(t);
        const ToolResult restored = t.Restore();
        EXPECT_EQ(restored.exitCode, 2) << c.what << "\n" << restored.err;
        EXPECT_TRUE(Contains(restored.err, c.message)) << c.what << "\n" << restored.err;
        EXPECT_EQ(ReadFileBytes(t.userFont), t.pair.expected) << c.what;
        EXPECT_EQ(OwnerOf(t.userFont).uid, kUser) << c.what;
        EXPECT_EQ(OwnerOf(t.userFont).mode & 06000, 0u) << c.what;
    }
}

// The user swaps "u/x" after the search, while the tool waits for the
// answer to its question: the revision then finds the folder changed and
// skips that font (exit 21); nothing is kept or revised, least of all
// root's font.
TEST_F(BackupSwapTest, TheBackupIsOfTheFontTheRevisionReads) {
    for (const bool forLink : {true, false}) {
        Scene t;
        const TerminalAnswer answer{"Revise these 1 font(s) in place? [y/N]", [&] { t.SwapUserFolder(forLink); }, "y"};
        const TerminalResult result =
            RunToolOnTerminal(t.ReviseArgs(false), 200, TemporaryFolderVariables(t.temp.MakeFolder("tmp")), &answer);
        EXPECT_EQ(result.exitCode, 21) << result.screen;
        EXPECT_TRUE(Contains(result.screen, "Result: 0 revised, 1 left untouched, 0 failed.")) << result.screen;
        EXPECT_EQ(ReadFileBytes(t.rootFont), t.pair.installed);
        EXPECT_EQ(OwnerOf(t.rootFont).mode, 0600u);
        EXPECT_EQ(ReadFileBytes(t.temp.Join(std::string("fonts/u/x/y/") + kFontName)), t.pair.installed);
        EXPECT_TRUE(RunFolders(t.backups).empty()) << "no copy of a font that was not revised";
    }
}
// What earlier versions kept in DIR itself still restores, and counts as
// the earliest copy: the record of one file with a line per copy, and the
// entry files in DIR. An entry that is not whole (a torn file beside the
// others) is left out and said, and the others are put back.
TEST_F(BackupSwapTest, RestoreReadsWhatEarlierVersionsKeptInTheFolderItself) {
    for (const bool asRecord : {true, false}) {
        Scene t;
        ASSERT_EQ(t.Revise().exitCode, 0);
        const std::string text = FileText(t.Entry());
        t.AsBeforeRunFolders();
        if (asRecord) {
            fs::remove_all(t.backups + "/kanafix-backup.entries");
            const std::string record = t.output.Write("backups/kanafix-backup.record",
                                                      "kanafix backup record 1\n" + text.substr(text.find('\n') + 1));
            ASSERT_EQ(::chmod(record.c_str(), 0600), 0);
        }
        ToolResult restored = t.Restore();
        EXPECT_EQ(restored.exitCode, 0) << restored.err;
        EXPECT_EQ(ReadFileBytes(t.userFont), t.pair.installed);

        // A later run keeps its copy in a run folder; a torn entry lies in
        // DIR's own folder of entries. The copy in DIR itself is the one
        // put back.
        ASSERT_EQ(t.Revise().exitCode, 0);
        ASSERT_EQ(RunFolders(t.backups).size(), 1u);
        const std::string torn = std::string(64, 'a') + ".entry";
        const std::string tornPath =
            t.output.Write("backups/kanafix-backup.entries/" + torn, text.substr(0, text.size() / 2));
        ASSERT_EQ(::chmod(tornPath.c_str(), 0600), 0);
        restored = RunTool(t.output, {"restore", "--dry-run", t.backups});
        EXPECT_EQ(restored.exitCode, 0) << restored.err;
        EXPECT_TRUE(Contains(restored.err, "an entry of the backup record is not whole (" + torn + ") and is left out"))
            << restored.err;
        EXPECT_EQ(restored.out, t.userFont + "\n    from " + CopyBelow(t.backups, t.userFont) +
                                    " (kept by an earlier version, before every run folder; the earliest of 2 kept "
                                    "copies)\n")
            << restored.err;
        restored = t.Restore();
        EXPECT_EQ(restored.exitCode, 0) << restored.err;
        EXPECT_EQ(ReadFileBytes(t.userFont), t.pair.installed);
    }
}

// A record that cannot take more entries stops the run before it starts:
// nothing is revised or kept.
TEST_F(BackupSwapTest, ADamagedRecordIsRefusedBeforeTheRun) {
    Scene t;
    const std::string record = t.output.Write("backups/kanafix-backup.record", "kanafix backup record 1\nbroken\n");
    ASSERT_EQ(::chmod(record.c_str(), 0600), 0);
    const ToolResult run = t.Revise();
    EXPECT_EQ(run.exitCode, 64) << run.err;
    EXPECT_TRUE(Contains(run.err, "its backup record is damaged")) << run.err;
    EXPECT_EQ(ReadFileBytes(t.userFont), t.pair.installed);
    EXPECT_TRUE(RunFolders(t.backups).empty());
}

// A thousand fonts of the user's at long paths kept in one run: each copy
// costs its own entry (the record is written once per copy, never again),
// and restore lists every one of them.
TEST_F(BackupSwapTest, AThousandCopiesMakeARecordInProportionToThem) {
    Scene t;
    const std::string longName(200, 'n');
    std::vector<std::string> fonts{t.userFont};
    for (int i = 0; i < 999; ++i) {
        const std::string folder = "fonts/u/" + longName + "/" + longName + std::to_string(i);
        fonts.push_back(t.temp.Write(folder + "/" + kFontName, t.pair.installed));
        GiveToUser(t.temp.Join(folder));
        GiveToUser(fonts.back());
    }
    GiveToUser(t.temp.Join("fonts/u/" + longName));
    const ToolResult revised = RunTool(t.output, {"revise", "--yes", "--quiet", "--host", t.host, "--backup",
                                                  t.backups, t.fonts},
                                       TemporaryFolderVariables(t.temp.MakeFolder("tmp")));
    ASSERT_EQ(revised.exitCode, 0) << revised.err;
    uintmax_t recordBytes = 0;
    for (const auto& item : fs::directory_iterator(RunFolders(t.backups).at(0) + "/kanafix-backup.entries")) {
        recordBytes += item.file_size();
    }
    EXPECT_LT(recordBytes, 10u << 20);
    EXPECT_FALSE(fs::exists(t.backups + "/kanafix-backup.record"));

    const ToolResult listed = RunTool(t.output, {"restore", t.backups});  // no terminal, no --yes: lists only
    std::vector<std::string> lines;
    std::istringstream out(listed.out);
    for (std::string line; std::getline(out, line);) {
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::sort(fonts.begin(), fonts.end());
    EXPECT_EQ(lines, fonts) << listed.err;
}
#endif  // !_WIN32

}  // namespace
}  // namespace kanafix::testing
