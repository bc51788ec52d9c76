// `kanafix-tool search` and `revise` as a fleet runs them, through the built
// program: revisions that are already in place, what the search is told to
// leave out, folders it cannot walk, and links given or met.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "revise/engine_fixture.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"
#include "tool/tool_runner.h"

namespace kanafix::testing {
namespace {

// A path written with '/' in the system's own form.
std::string Native(std::string path) {
    std::replace(path.begin(), path.end(), '/', platform::PathSeparator());
    return path;
}

class FleetRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        pair = StandardPair();
        host = temp.MakeFolder("host");
        fonts = temp.MakeFolder("fonts");
        temp.Write("host/N-QRZabc.bin", pair.revision);
    }

    std::string AddFont(const std::string& folder) {
        return temp.Write("fonts/" + folder + "/N-QRZabc.otf", pair.installed);
    }

    // `command` with the host folder, the temporary folder and `roots`
    // (the fonts folder when none are given).
    ToolResult Run(const std::string& command, std::vector<std::string> args, std::vector<std::string> roots = {}) {
        args.insert(args.begin(), {command, "--host", host});
        if (roots.empty()) {
            roots.push_back(fonts);
        }
        args.insert(args.end(), roots.begin(), roots.end());
        return RunTool(output, args, TemporaryFolderVariables(temp.MakeFolder("tmp")));
    }

    bool JsonHolds(const std::string& json, const std::string& expression) {
        return testing::JsonHolds(output, json, expression);
    }

    FontPair pair;
    TempDir temp;
    TempDir output;
    std::string host;
    std::string fonts;
};

// A revision built (with --force) so that the revised font still passes its
// limit finds the font again on the next run: the revised bytes are the
// installed bytes, so the font is not rewritten, and the run says so and
// exits as for a font left alone.
TEST_F(FleetRunTest, AFontWhoseRevisionIsInPlaceIsNotRewritten) {
    const std::string oldFont = temp.Write("old.otf", pair.installed);
    const std::string newFont = temp.Write("new.otf", pair.vendorRevised);
    const ToolResult built = RunTool(
        output, {"build", "--force", "--limit", "0xFFFFFFFF", oldFont, newFont, "-o", host + "/N-QRZabc.bin"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    const std::string font = AddFont("a");

    const ToolResult first = Run("revise", {"--yes", "--json"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_TRUE(JsonHolds(first.out, "d['fonts'][0]['status'] == 'revised'")) << first.out;
    const Bytes revised = ReadFileBytes(font);
    ASSERT_TRUE(revised == pair.expected);
    // A time of its own, which a rewrite would replace with the fixed one.
    std::filesystem::last_write_time(PathFromText(font),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const auto marked = std::filesystem::last_write_time(PathFromText(font));  // as the file system keeps it

    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "run");
        const ToolResult again = Run("revise", {dryRun ? "-n" : "--yes", "--json"});
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_TRUE(JsonHolds(again.out, "d['fonts'][0]['status'] == 'already-revised' and "
                                         "d['result']['revised'] == 0"))
            << again.out;
        EXPECT_TRUE(ReadFileBytes(font) == revised);
        EXPECT_EQ(std::filesystem::last_write_time(PathFromText(font)), marked);

        const std::string backups = temp.MakeFolder(dryRun ? "backups-dry" : "backups");
        const ToolResult text = Run("revise", {dryRun ? "-n" : "--yes", "--backup", backups});
        EXPECT_EQ(text.exitCode, 0) << text.err;
        // Nothing replaced, so nothing kept.
        for (const auto& kept : std::filesystem::recursive_directory_iterator(PathFromText(backups))) {
            EXPECT_FALSE(kept.is_regular_file() && kept.path().extension() == ".kanafix-backup") << kept.path();
        }
        if (dryRun) {
            EXPECT_TRUE(Contains(text.err, "already revised: the revised font equals the installed font"))
                << text.err;
        } else {
            EXPECT_TRUE(Contains(text.err, "already revised, not rewritten: " + font)) << text.err;
            EXPECT_TRUE(Contains(text.err, "Every font found is already revised")) << text.err;
            EXPECT_FALSE(Contains(text.err, "fc-cache")) << text.err;
        }
    }
}

// --exclude leaves folders out of search and revise; the dry run and
// --verbose say what was left out, a plain search does not.
TEST_F(FleetRunTest, ExcludedFoldersAreNeitherSearchedNorRevisedAndTheDryRunSaysSo) {
    const std::string kept = AddFont("kept");
    const std::string vendored = AddFont("app/node_modules/x");
    const std::string fixture = AddFont("src/tests/fixtures");
    const std::vector<std::string> exclude = {"--exclude", "node_modules", "--exclude=src/test*"};

    std::vector<std::string> args = exclude;
    const ToolResult search = Run("search", args);
    EXPECT_EQ(search.exitCode, 0) << search.err;
    EXPECT_EQ(search.out, kept + "\n");
    EXPECT_FALSE(Contains(search.err, "left out")) << search.err;

    args.push_back("--verbose");
    const ToolResult verbose = Run("search", args);
    EXPECT_EQ(verbose.out, kept + "\n");
    EXPECT_TRUE(Contains(verbose.err, "left out: " + fonts + Native("app/node_modules/") + " (--exclude 'node_modules')"))
        << verbose.err;

    args = exclude;
    args.push_back("-n");
    const ToolResult dry = Run("revise", args);
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_TRUE(Contains(dry.err, "leaving out folders matching 'node_modules', 'src/test*'")) << dry.err;
    EXPECT_TRUE(Contains(dry.err, "left out: " + fonts + Native("src/tests/") + " (--exclude 'src/test*')")) << dry.err;
    EXPECT_TRUE(Contains(dry.err, "Dry run: 1 would be revised")) << dry.err;

    args = exclude;
    args.insert(args.end(), {"--yes", "--json"});
    const ToolResult revised = Run("revise", args);
    EXPECT_EQ(revised.exitCode, 0) << revised.err;
    EXPECT_TRUE(JsonHolds(revised.out, "d['result']['revised'] == 1 and d['scope']['exclude'] == "
                                       "['node_modules', 'src/test*'] and len(d['excluded']) == 2"))
        << revised.out;
    EXPECT_TRUE(ReadFileBytes(kept) == pair.expected);
    EXPECT_TRUE(ReadFileBytes(vendored) == pair.installed);
    EXPECT_TRUE(ReadFileBytes(fixture) == pair.installed);

    // A root that matches is not searched at all.
    const ToolResult none = Run("revise", {"-n", "--exclude", fonts});
    EXPECT_EQ(none.exitCode, 0) << none.err;  // nothing to do
}

// A file system mounted below a root (a memory file system here, as /tmp
// or /run often are) is left out by --one-file-system and told with
// --verbose, in the dry run and in the JSON; its fonts are never touched.
TEST_F(FleetRunTest, AFileSystemKeptOutByOneFileSystemIsToldWithVerbose) {
#ifdef _WIN32
    GTEST_SKIP() << "mounts below a folder are a POSIX matter";
#else
    const std::string kept = AddFont("kept");
    const std::string mounted = temp.MakeFolder("fonts/scratch");
    // A mount of this test's own (the tool's processes inherit it), gone
    // with the test's process.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("kanafix-test", mounted.c_str(), "tmpfs", 0, nullptr) != 0) {
        GTEST_SKIP() << "cannot mount a file system here (needs root)";
    }
    struct Unmount {
        const std::string& path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mounted};
    const std::string onTmpfs = AddFont("scratch");

    const std::string told = "left out: " + fonts + Native("scratch/") + " (another file system, --one-file-system)";
    struct Case {
        std::vector<std::string> args;
        bool tells;
    };
    const Case cases[] = {
        {{"search", "-x"}, false},
        {{"search", "-x", "-v"}, true},
        {{"revise", "-x", "-n"}, true},
        {{"revise", "-x", "-v", "-n"}, true},
    };
    for (const Case& c : cases) {
        const ToolResult result = Run(c.args[0], {c.args.begin() + 1, c.args.end()});
        EXPECT_EQ(result.exitCode, 0) << c.args[1] << result.err;
        EXPECT_EQ(Contains(result.err, told), c.tells) << result.err;
        EXPECT_FALSE(Contains(result.out + result.err, onTmpfs)) << result.out << result.err;
    }
    const ToolResult json = Run("revise", {"-x", "--yes", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_TRUE(JsonHolds(json.out, "d['result']['revised'] == 1 and len(d['excluded']) == 1 and "
                                    "d['excluded'][0]['path'].endswith('scratch/')"))
        << json.out;
    EXPECT_TRUE(ReadFileBytes(kept) == pair.expected);
    EXPECT_TRUE(ReadFileBytes(onTmpfs) == pair.installed);
#endif
}

TEST_F(FleetRunTest, ScopeOptionsNeedWhatTheyWorkOn) {
    for (const char* command : {"search", "revise"}) {
        const ToolResult noRoot = RunTool(output, {command, "--host", host, "--one-file-system"});
        EXPECT_EQ(noRoot.exitCode, 64) << command;
        EXPECT_TRUE(Contains(noRoot.err, "--one-file-system needs a ROOT")) << noRoot.err;
        const ToolResult emptyPattern = Run(command, {"--exclude="});
        EXPECT_EQ(emptyPattern.exitCode, 64) << command;
        EXPECT_TRUE(Contains(emptyPattern.err, "--exclude needs a folder pattern")) << emptyPattern.err;
    }
}

// A link given as ROOT is refused and named as one; a link met during the
// search is never followed, and the dry run and --verbose tell it.
TEST_F(FleetRunTest, LinksAreRefusedAsRootsAndToldWhenPassedOver) {
#ifdef _WIN32
    GTEST_SKIP() << "wine makes no symbolic links";
#else
    const std::string kept = AddFont("kept");
    const std::string elsewhere = temp.Write("elsewhere/N-QRZabc.otf", pair.installed);
    const std::string rootLink = temp.Join("fonts-link");
    std::filesystem::create_directory_symlink(PathFromText(fonts), PathFromText(rootLink));
    std::filesystem::create_directory(PathFromText(fonts + "linked"));
    std::filesystem::create_symlink(PathFromText(elsewhere), PathFromText(fonts + "linked/N-QRZabc.otf"));
    std::filesystem::create_symlink(PathFromText(elsewhere), PathFromText(fonts + "N-QRZabc.otf"));

    for (const std::string& root : {rootLink, rootLink + "/"}) {
        for (const char* command : {"search", "revise"}) {
            const ToolResult refused = Run(command, {}, {root});
            EXPECT_EQ(refused.exitCode, 64) << command << " " << root;
            EXPECT_TRUE(Contains(refused.err, "'" + root + "' is a symbolic link (to '")) << refused.err;
        }
    }

    const ToolResult dry = Run("revise", {"-n"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_TRUE(Contains(dry.err, "symbolic link not followed: " + fonts + "N-QRZabc.otf\n")) << dry.err;
    EXPECT_TRUE(Contains(dry.err, "symbolic link not followed: " + fonts + "linked/N-QRZabc.otf\n")) << dry.err;
    const ToolResult plain = Run("search", {});
    EXPECT_EQ(plain.out, kept + "\n");
    EXPECT_FALSE(Contains(plain.err, "symbolic link")) << plain.err;
    const ToolResult verbose = Run("search", {"-v", "--json"});
    EXPECT_TRUE(JsonHolds(verbose.out, "sorted(d['skippedLinks']) == ['" + fonts + "N-QRZabc.otf', '" + fonts +
                                           "linked/N-QRZabc.otf']"))
        << verbose.out;
    EXPECT_TRUE(ReadFileBytes(elsewhere) == pair.installed);
#endif
}

#ifndef _WIN32
// Runs the built tool as the user nobody (from root), with its own
// temporary folder.
ToolResult RunAsNobody(const TempDir& output, TempDir& temp, std::vector<std::string> args) {
    const std::string userTemp = temp.MakeFolder("tmp-user");
    std::filesystem::permissions(userTemp, std::filesystem::perms::all);
    std::filesystem::permissions(output.folder(), std::filesystem::perms::all);
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", ToolPath()});
    return RunProgram("/usr/bin/setpriv", args,
                      {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "C"}, {"TMPDIR", userTemp}},
                      output.Join("out"), output.Join("err"));
}
#endif

// As an ordinary user, every folder that cannot be walked is reported like
// an unreadable candidate (exit 20), and restore refuses at once (12)
// rather than finding DIR empty.
TEST_F(FleetRunTest, AnOrdinaryUserIsToldWhatCouldNotBeSearchedAndRestoreChecksRightsFirst) {
#ifdef _WIN32
    GTEST_SKIP() << "UNIX users and file modes; under wine every user is an Administrator";
#else
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the tool as the user nobody";
    }
    const std::string a = AddFont("a");
    AddFont("closed/in");
    AddFont("listless/in");
    std::filesystem::permissions(fonts + "closed", std::filesystem::perms::owner_all);
    std::filesystem::permissions(fonts + "listless", std::filesystem::perms::owner_all |
                                                         std::filesystem::perms::others_exec |
                                                         std::filesystem::perms::group_exec);
    const ToolResult dry = RunAsNobody(output, temp, {"revise", "-n", "--host", host, fonts});
    EXPECT_EQ(dry.exitCode, 20) << dry.err;
    EXPECT_EQ(dry.out, a + "\n");
    for (const char* folder : {"closed/", "listless/"}) {
        EXPECT_TRUE(Contains(dry.err, "kanafix-tool: revise: did not search the folder '" + fonts + folder + "'"))
            << dry.err;
    }
    const ToolResult search = RunAsNobody(output, temp, {"search", "--json", "--host", host, fonts});
    EXPECT_EQ(search.exitCode, 20) << search.err;
    EXPECT_TRUE(JsonHolds(search.out, "len([n for n in d['notRead'] if n['kind'] == 'folder']) == 2")) << search.out;

    // Backups under folders only root may enter.
    const std::string backups = temp.MakeFolder("backups");
    const ToolResult kept = Run("revise", {"--yes", "--backup", backups});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    std::filesystem::permissions(backups, std::filesystem::perms::owner_all);
    const ToolResult restore = RunAsNobody(output, temp, {"restore", "--yes", backups});
    EXPECT_EQ(restore.exitCode, 12) << restore.err;
    EXPECT_TRUE(Contains(restore.err, "putting fonts back needs root")) << restore.err;
    EXPECT_TRUE(ReadFileBytes(a) == pair.expected);
#endif
}

}  // namespace
}  // namespace kanafix::testing
