// `kanafix-tool revise` and `restore` run as programs over temporary
// folders: the closing statement in both languages, the JSON results, the
// dry run as an ordinary user, backups and their restore, and the progress
// on a narrow terminal.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "revise/engine_fixture.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"
#include "tool/kept_copies.h"
#include "tool/text_format.h"
#include "tool/tool_runner.h"
#ifndef _WIN32
#include "tool/pseudo_terminal.h"
#endif

namespace kanafix::testing {
namespace {

// How the closing statement tells what makes programs use the revised fonts.
#ifdef _WIN32
constexpr char kRestartAdvice[] = "Restart the system so that programs use the revised fonts.";
constexpr char kRestartAdviceJapanese[] = "システムを再起動してください。";
#else
constexpr char kRestartAdvice[] = "Restart the system, or run 'fc-cache -f'";
constexpr char kRestartAdviceJapanese[] = "fc-cache -f を実行してください。";
#endif

uint32_t FontRevisionOf(const Bytes& font) {
    return GetU32(TableBytes(font, "head"), 4);
}

// A modification time with a part below the second (in steps of 100 ns, as
// Windows keeps them), in nanoseconds since 1970, read and set through the
// system itself (the runtime's calls may keep whole seconds only).
#ifdef _WIN32
constexpr int64_t kFiletimeOf1970 = 116444736000000000LL;

int64_t ModifiedAt(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(::GetFileAttributesExW(PathFromText(path).c_str(), GetFileExInfoStandard, &data)) << path;
    const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                               data.ftLastWriteTime.dwLowDateTime);
    return (ticks - kFiletimeOf1970) * 100;
}

void SetModifiedAt(const std::string& path, int64_t nanoseconds) {
    const HANDLE file = ::CreateFileW(PathFromText(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                      0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    const auto ticks = static_cast<uint64_t>(nanoseconds / 100 + kFiletimeOf1970);
    const FILETIME time{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
    EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &time)) << path;
    ::CloseHandle(file);
}
#else
int64_t ModifiedAt(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void SetModifiedAt(const std::string& path, int64_t nanoseconds) {
    const timespec times[2] = {{0, UTIME_OMIT}, {nanoseconds / 1000000000, nanoseconds % 1000000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}
#endif

// A path as the tool writes it inside a JSON string.
std::string JsonText(const std::string& path) {
    std::string text;
    for (char c : path) {
        text += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return text;
}

class ReviseCommandTest : public ::testing::Test {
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

    ToolResult Run(std::vector<std::string> args,
                   std::vector<std::pair<std::string, std::string>> environment = {}) {
        args.insert(args.begin(), {"revise", "--host", host});
        args.push_back(fonts);
        for (const auto& variable : TemporaryFolderVariables(temp.MakeFolder("tmp"))) {
            environment.push_back(variable);
        }
        return RunTool(output, args, environment);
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

TEST_F(ReviseCommandTest, ClosingStatementAndResultLineInTheUsersLanguage) {
    struct Case {
        std::string lang;
        std::vector<std::string> lines;
        std::string absent;
    };
    const Case cases[] = {
        {"C",
         {"revised: ", "The Torivane fonts were revised successfully.\n",
          kRestartAdvice, "Result: 2 revised, 0 left untouched, 0 failed.\n"},
         "よろしいですか"},
        {"ja_JP.UTF-8",
         {"改訂しました: ", "Torivane の改訂が正常に終了しました。\n", kRestartAdviceJapanese,
          "結果: 改訂 2、変更なし 0、失敗 0\n"},
         "よろしいですか"},
    };
    for (const Case& c : cases) {
        const std::string a = AddFont("a");
        const std::string b = AddFont("b");
        const ToolResult result = Run({"--yes"}, {{"LANG", c.lang}});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(Contains(result.out, a + "\n") && Contains(result.out, b + "\n")) << result.out;
        for (const std::string& line : c.lines) {
            EXPECT_TRUE(Contains(result.err, line)) << c.lang << ": " << line << "\n" << result.err;
        }
        EXPECT_FALSE(Contains(result.err, c.absent)) << "a statement, never a question";
        EXPECT_TRUE(result.err.ends_with(c.lines.back())) << "the result line comes last";
        EXPECT_EQ(ReadFileBytes(a), pair.expected);

        // A second run names the fonts already revised, not only "no font".
        const ToolResult again = Run({"--yes"}, {{"LANG", c.lang}});
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_TRUE(Contains(again.err, std::string(c.lang == "C" ? "already revised: " : "改訂済みです: ") + a))
            << again.err;
        std::filesystem::remove_all(PathFromText(fonts + "a"));
        std::filesystem::remove_all(PathFromText(fonts + "b"));
    }
}

TEST_F(ReviseCommandTest, QuietPrintsOnlyTheWarningOfAnUnsignedFolderAndTheResultLine) {
    AddFont("a");
    const ToolResult result = Run({"-yq"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The fixture's host folder has no manifest: that warning stays.
    const size_t firstLineEnd = result.err.find('\n');
    ASSERT_NE(firstLineEnd, std::string::npos) << result.err;
    EXPECT_TRUE(Contains(result.err.substr(0, firstLineEnd),
                         "has no signed manifest: its revision files are not verified"))
        << result.err;
    EXPECT_EQ(result.err.substr(firstLineEnd + 1), "Result: 1 revised, 0 left untouched, 0 failed.\n");
    EXPECT_EQ(result.out, "") << "not even the list of fonts found";
}

// Off a terminal (cron, logs) the progress is printed only when asked for.
TEST_F(ReviseCommandTest, ProgressOffATerminalOnlyWithProgress) {
    AddFont("a");
    const ToolResult dry = Run({"-n"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_FALSE(Contains(dry.err, "%")) << dry.err;
    const ToolResult shown = Run({"-n", "--progress"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_TRUE(Contains(shown.err, "%  Opening N-QRZabc")) << shown.err;
}

TEST_F(ReviseCommandTest, JsonHasOneObjectPerFontAndTheResult) {
    const std::string a = AddFont("a");
    const std::string revisionBefore = tool::FixedDecimal(FontRevisionOf(pair.installed));
    const std::string revisionAfter = tool::FixedDecimal(FontRevisionOf(pair.expected));

    const ToolResult dry = Run({"-n", "--json"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_TRUE(JsonHolds(dry.out, "d['command'] == 'revise' and d['dryRun'] and len(d['fonts']) == 1 and "
                                   "d['fonts'][0]['path'] == '" + JsonText(a) + "' and "
                                   "d['fonts'][0]['status'] == 'would-revise' and "
                                   "d['fonts'][0]['fontRevision'] == '" + revisionBefore + "' and "
                                   "d['fonts'][0]['revisedFontRevision'] == '" + revisionAfter + "' and "
                                   "d['fonts'][0]['verifies'] and d['result']['exitCode'] == 0"))
        << dry.out;
    EXPECT_TRUE(Contains(dry.out, "\"path\": \"" + JsonText(a) + "\"")) << dry.out;
    EXPECT_EQ(ReadFileBytes(a), pair.installed);

    const ToolResult search = RunTool(output, {"search", "--json", "--host", host, fonts});
    ASSERT_EQ(search.exitCode, 0) << search.err;
    EXPECT_TRUE(JsonHolds(search.out, "d['command'] == 'search' and d['fonts'][0]['status'] == 'found' and "
                                      "d['fonts'][0]['revisedFontRevision'] == '" + revisionAfter + "'"))
        << search.out;

    const ToolResult real = Run({"-y", "--json"});
    ASSERT_EQ(real.exitCode, 0) << real.err;
    EXPECT_TRUE(JsonHolds(real.out, "not d['dryRun'] and d['fonts'][0]['status'] == 'revised' and "
                                    "d['result'] == {'exitCode': 0, 'revised': 1, 'untouched': 0, "
                                    "'failed': 0, 'skipped': 0, 'pendingRestart': 0, 'found': 1, 'message': None, "
                                    "'wouldRevise': None, "
                                    "'restored': None} and "
                                    "d['notRead'] == []"))
        << real.out;
    EXPECT_EQ(ReadFileBytes(a), pair.expected);

    // Nothing left to revise: still one object, a success, and the font
    // named as already revised.
    const ToolResult again = Run({"-y", "--json"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(JsonHolds(again.out, "d['result']['exitCode'] == 0 and d['fonts'][0]['status'] == "
                                     "'already-revised' and d['fonts'][0]['fontRevision'] == '" +
                                         revisionAfter + "'"))
        << again.out;
    EXPECT_TRUE(Contains(again.err, "already revised: " + a + " (")) << again.err;
}

TEST_F(ReviseCommandTest, DryRunShowsEachFontsRevisionTablesAndVerification) {
    const std::string a = AddFont("a");
    const ToolResult result = Run({"--dry-run"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.err, a + "\n    fontRevision " + tool::FixedDecimal(FontRevisionOf(pair.installed)) +
                                         " -> " + tool::FixedDecimal(FontRevisionOf(pair.expected)) + "\n"))
        << result.err;
    EXPECT_TRUE(Contains(result.err, "    tables patched: '")) << result.err;
    EXPECT_TRUE(Contains(result.err, "    the revised font was written to a temporary file and verifies\n"));
    EXPECT_TRUE(Contains(result.err, "Dry run: 1 would be revised, 0 left untouched, 0 failed.\n"));
    EXPECT_EQ(ReadFileBytes(a), pair.installed);
}

// The dry run changes nothing, so an ordinary user may run it; a candidate
// the user cannot read is reported, and the run does not end with 0.
TEST_F(ReviseCommandTest, DryRunNeedsNoAdministratorRights) {
#ifdef _WIN32
    GTEST_SKIP() << "UNIX users and file modes; under wine every user is an Administrator";
#else
    const std::string a = AddFont("a");
    const std::string secret = AddFont("secret");
    std::filesystem::permissions(secret, std::filesystem::perms::none);
    std::vector<std::string> words;
    if (::geteuid() == 0) {
        // Root becomes the user nobody for this run.
        words = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        std::filesystem::permissions(output.folder(), std::filesystem::perms::all);
    }
    words.push_back(ToolPath());
    const std::string userTemp = temp.MakeFolder("tmp-user");
    std::filesystem::permissions(userTemp, std::filesystem::perms::all);
    auto runAsUser = [&](const std::string& mode) {
        std::vector<std::string> args(words.begin() + 1, words.end());
        args.insert(args.end(), {"revise", mode, "--host", host, fonts});
        return RunProgram(words.front(), args, {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "C"}, {"TMPDIR", userTemp}},
                          output.Join("out"), output.Join("err"));
    };
    const ToolResult dry = runAsUser("--dry-run");
    EXPECT_EQ(dry.exitCode, 20) << dry.err;
    EXPECT_TRUE(Contains(dry.err, "verifies")) << dry.err;
    EXPECT_TRUE(Contains(dry.err, "kanafix-tool: revise: cannot read the candidate '" + secret + "': Permission denied\n"))
        << dry.err;
    EXPECT_EQ(dry.out, a + "\n");

    // The real revision refuses the same user and says how to run it.
    const ToolResult refused = runAsUser("--yes");
    if (::geteuid() == 0) {
        EXPECT_EQ(refused.exitCode, 12) << refused.err;
        EXPECT_TRUE(Contains(refused.err, "run it as root (sudo kanafix-tool revise ...)")) << refused.err;
        EXPECT_EQ(ReadFileBytes(a), pair.installed);
    }
#endif
}

// Two runs into one DIR keep a copy each; restore puts back the font's
// original, the first run's copy, with its bytes, mode and modification time
// to the file system's precision. What restore would do is listed by a dry
// run, which changes nothing; -q prints nothing but the result line.
TEST_F(ReviseCommandTest, BackupAndRestoreRoundTrip) {
    const std::string a = AddFont("a");
    const std::filesystem::path aPath = PathFromText(a);
#ifndef _WIN32
    const auto mode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::group_read;
    std::filesystem::permissions(aPath, mode);
#endif
    const int64_t oldTime = (std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count() -
                             400 * 86400) * 1000000000 + 123456700;
    SetModifiedAt(a, oldTime);
    const std::string backups = output.Join("backups");

    const ToolResult revised = Run({"--yes", "--backup", backups});
    ASSERT_EQ(revised.exitCode, 0) << revised.err;
    EXPECT_EQ(ReadFileBytes(a), pair.expected);
    const std::string original = BackupOf(backups, a);
    ASSERT_TRUE(std::filesystem::exists(PathFromText(original))) << original << "\n" << revised.err;
    EXPECT_EQ(ReadFileBytes(original), pair.installed);
    EXPECT_EQ(ModifiedAt(original), oldTime);
#ifndef _WIN32
    // The copy is the administrator's; the font's own mode is in the record.
    EXPECT_EQ(std::filesystem::status(original).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif

    // A second run does not take the copy for a font to revise.
    const ToolResult search = RunTool(output, {"search", "--host", host, output.folder()});
    EXPECT_EQ(search.out, "") << search.out;

    // A later revision (2.0 to 3.0) into the same DIR keeps the 2.0 font in
    // a run folder of its own; the first run's copy stays.
    SampleFontOptions third = RevisedOptions("SN-77777");
    third.fontRevision = 0x00030000;
    third.contentSeed = 3;
    const std::string laterHost = temp.MakeFolder("later-host");
    temp.Write("later-host/N-QRZabc.bin",
               BuildRevisionFile(RevisionBetween(pair.expected, SampleFont(third), "Torivane", 0x00020000)));
    const ToolResult later = RunTool(output, {"revise", "--yes", "--host", laterHost, "--backup", backups, fonts},
                                     TemporaryFolderVariables(temp.MakeFolder("tmp")));
    ASSERT_EQ(later.exitCode, 0) << later.err;
    const Bytes thirdFont = ReadFileBytes(a);
    EXPECT_EQ(FontRevisionOf(thirdFont), 0x00030000u);
    const std::vector<std::string> runs = RunFolders(backups);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(ReadFileBytes(BackupOf(backups, a, 1)), pair.expected);
    EXPECT_EQ(ReadFileBytes(original), pair.installed);
    const std::string firstRun = TextFromPath(PathFromText(runs[0]).filename());

    // What restore lists, or would do, without changing anything.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;       // empty: checked as JSON
        std::string errEnd;
    };
    const std::string listed = a + "\n    from " + original + " (run " + firstRun + "; the earliest of 2 kept copies)\n";
    const Case cases[] = {
        {{"--dry-run"}, 0, listed, "Dry run: 1 would be restored; nothing was changed.\n"},
        {{"-nq"}, 0, "", "Dry run: 1 would be restored; nothing was changed.\n"},
        {{"-n", "--json"}, 0, "json", "Dry run: 1 would be restored; nothing was changed.\n"},
        {{}, 15, a + "\n", "Not on a terminal and --yes not given: nothing was changed.\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"restore"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(backups);
        const ToolResult result = RunTool(output, args);
        const std::string what = args[1];
        EXPECT_EQ(result.exitCode, c.exitCode) << what << "\n" << result.err;
        if (c.out == "json") {
            EXPECT_TRUE(JsonHolds(result.out, "d['command'] == 'restore' and d['dryRun'] and len(d['fonts']) == 1 and "
                                              "d['fonts'][0]['path'] == '" + JsonText(a) + "' and "
                                              "d['fonts'][0]['status'] == 'would-restore' and "
                                              "d['fonts'][0]['keptCopy'] == {'path': '" + JsonText(original) +
                                              "', 'run': '" + firstRun + "', 'copies': 2} and "
                                              "d['result']['found'] == 1 and d['result']['restored'] == 0"))
                << result.out;
        } else {
            EXPECT_EQ(result.out, c.out) << what;
        }
        EXPECT_TRUE(result.err.ends_with(c.errEnd)) << what << "\n" << result.err;
        EXPECT_EQ(ReadFileBytes(a), thirdFont) << what;
    }

    const ToolResult restored = RunTool(output, {"restore", "-yq", backups});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(restored.out, "");
    EXPECT_EQ(restored.err, "Result: 1 restored, 0 failed.\n");
    EXPECT_EQ(ReadFileBytes(a), pair.installed);
    EXPECT_EQ(ModifiedAt(a), oldTime);
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(aPath).permissions(), mode);
#endif
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(PathFromText(fonts + "a")),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing is left beside the font";
}

// DIR is the administrator's choice: links on its path are followed once,
// and the copies go into the folder it named then.
TEST_F(ReviseCommandTest, TheBackupFolderMayBeReachedThroughALink) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links to folders need rights a Windows test does not have";
#else
    const std::string a = AddFont("a");
    const std::string real = output.MakeFolder("real");
    std::filesystem::create_directory_symlink(real, output.Join("link"));
    const std::string backups = output.Join("link/backups");
    const ToolResult revised = Run({"--yes", "--backup", backups});
    ASSERT_EQ(revised.exitCode, 0) << revised.err;
    EXPECT_EQ(ReadFileBytes(BackupOf(output.Join("real/backups"), a)), pair.installed);
    const ToolResult restored = RunTool(output, {"restore", "--yes", backups});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(restored.out, a + "\n");
    EXPECT_TRUE(Contains(restored.err, "restored: " + a + "\n")) << restored.err;
    EXPECT_EQ(ReadFileBytes(a), pair.installed);
#endif
}

#ifdef _WIN32
// A font another program holds open is revised into a finished copy beside
// it that replaces it at the next restart: the run says so and succeeds,
// and a second run (the font still held) neither revises it again nor
// queues another copy.
TEST_F(ReviseCommandTest, AFontHeldOpenIsReplacedAtTheRestartAndNotQueuedTwice) {
    const std::string a = AddFont("a");
    HANDLE held = ::CreateFileW(PathFromText(a).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    struct Release {
        HANDLE handle;
        ~Release() { ::CloseHandle(handle); }
    } release{held};

    const ToolResult first = Run({"--yes", "--json"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(Contains(first.err, "replaced at the next restart (the font is in use): " + a + "\n")) << first.err;
    EXPECT_TRUE(Contains(first.err, "1 font(s) in use are replaced by their revised copies when the system "
                                    "restarts: a restart is needed.\n"))
        << first.err;
    EXPECT_TRUE(JsonHolds(first.out, "d['fonts'][0]['status'] == 'pending-restart' and "
                                     "d['fonts'][0]['code'] == 0 and d['result']['revised'] == 0 and "
                                     "d['result']['pendingRestart'] == 1 and d['result']['exitCode'] == 0"))
        << first.out;
    EXPECT_EQ(ReadFileBytes(a), pair.installed);
    const std::vector<std::string> waiting = NamesIn(fonts + "a");
    ASSERT_EQ(waiting.size(), 2u);
    const std::string copy = fonts + "a\\" + (waiting[0] == "N-QRZabc.otf" ? waiting[1] : waiting[0]);
    EXPECT_EQ(ReadFileBytes(copy), pair.expected);

    const ToolResult search = RunTool(output, {"search", "--json", "--host", host, fonts});
    EXPECT_EQ(search.exitCode, 0) << search.err;
    EXPECT_TRUE(JsonHolds(search.out, "len(d['fonts']) == 1 and d['fonts'][0]['status'] == 'pending-restart' and "
                                      "d['result']['found'] == 0 and d['result']['pendingRestart'] == 1"))
        << search.out;

    // Nothing is left to do: the font waits for the restart already.
    const ToolResult second = Run({"--yes", "--json"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(Contains(second.err, "waiting for the restart: " + a)) << second.err;
    EXPECT_TRUE(JsonHolds(second.out, "d['fonts'][0]['status'] == 'pending-restart' and "
                                      "d['result']['pendingRestart'] == 1"))
        << second.out;
    EXPECT_EQ(NamesIn(fonts + "a").size(), 2u) << "no second copy is queued";

    // The queued move is taken back: a delayed move to nothing deletes the
    // copy at the restart instead.
    EXPECT_TRUE(::MoveFileExW(PathFromText(copy).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
}

// Past the classic limit of 260 characters the font is revised, backed up
// and restored like any other.
TEST_F(ReviseCommandTest, FontsDeeperThanTheClassicPathLimitAreRevisedBackedUpAndRestored) {
    std::string relative = "deep";
    while (fonts.size() + relative.size() < 300) {
        relative += "\\" + std::string(50, 'd');
    }
    const std::string a = AddFont(relative);
    ASSERT_GT(a.size(), 300u);
    const std::string backups = output.Join("backups");

    const ToolResult revised = Run({"--yes", "--backup", backups});
    ASSERT_EQ(revised.exitCode, 0) << revised.err;
    EXPECT_EQ(ReadFileBytes(a), pair.expected);
    EXPECT_EQ(ReadFileBytes(BackupOf(backups, a)), pair.installed);
    // Nothing is left beside the font (listed by the system: the runtime's
    // listing stops at the classic limit).
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(PathFromText("\\\\?\\" + fonts + relative + "\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> names;
    do {
        if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..") {
            names.emplace_back(found.cFileName);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    EXPECT_EQ(names, std::vector<std::wstring>{L"N-QRZabc.otf"});

    const ToolResult restored = RunTool(output, {"restore", "--yes", backups});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(ReadFileBytes(a), pair.installed);
}
#endif

// A copy that cannot be kept (here: DIR is one that other users may change)
// leaves its font as it was, and says where the copy would have gone.
TEST_F(ReviseCommandTest, AFailedBackupLeavesTheFontAsItWas) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps rights in access lists: no backup folder is refused for its mode";
#else
    const std::string a = AddFont("a");
    std::string open = output.MakeFolder("open");
    while (open.back() == '/') {
        open.pop_back();
    }
    std::filesystem::permissions(open, std::filesystem::perms::all);
    const ToolResult result = Run({"--yes", "--json", "--backup", open});
    EXPECT_EQ(result.exitCode, 24) << result.err;
    EXPECT_TRUE(JsonHolds(result.out, "d['fonts'][0]['status'] == 'failed' and d['fonts'][0]['code'] == 2"))
        << result.out;
    EXPECT_EQ(ReadFileBytes(a), pair.installed);
    EXPECT_TRUE(RunFolders(open).empty()) << "no run folder in a folder others may change";
    // The reason follows the copy's place in this run's folder.
    const size_t at = result.err.find("cannot back up '" + a + "' to '" + open + "/kanafix-run-");
    ASSERT_NE(at, std::string::npos) << result.err;
    EXPECT_TRUE(Contains(result.err.substr(at), a + ".kanafix-backup': other users may change it; the font was left "
                                                    "as it was"))
        << result.err;
    EXPECT_TRUE(result.err.ends_with("Result: 0 revised, 0 left untouched, 1 failed.\n")) << result.err;
#endif
}

// A backup folder that cannot take the copies is wrong arguments, found
// before anything is searched, by the dry run too: a file given as DIR, a
// file on the way to it, and a folder the user may not write in.
TEST_F(ReviseCommandTest, ABackupFolderThatCannotTakeCopiesIsRefusedBeforeTheSearch) {
    const std::string a = AddFont("a");
    const std::string file = output.Write("file", std::string("not a folder"));
    for (const std::string& backups : {file, file + "/below"}) {
        for (const char* mode : {"--yes", "--dry-run"}) {
            const ToolResult result = Run({mode, "--backup", backups});
            EXPECT_EQ(result.exitCode, 64) << mode << " " << backups << "\n" << result.err;
            EXPECT_TRUE(Contains(result.err, "kanafix-tool: revise: '" + backups + "': ")) << result.err;
            EXPECT_EQ(result.out, "") << "nothing was searched";
        }
    }
    EXPECT_EQ(ReadFileBytes(a), pair.installed);
#ifndef _WIN32
    // As an ordinary user, a folder of root's without write rights.
    const std::string closed = output.MakeFolder("closed");
    std::filesystem::permissions(closed, std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec);
    std::vector<std::string> words;
    if (::geteuid() == 0) {
        words = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        std::filesystem::permissions(output.folder(), std::filesystem::perms::all);
    }
    words.push_back(ToolPath());
    std::vector<std::string> args(words.begin() + 1, words.end());
    args.insert(args.end(), {"revise", "--dry-run", "--backup", closed + "/new", "--host", host, fonts});
    const ProgramResult result = RunProgram(words.front(), args, {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "C"}},
                                            output.Join("out"), output.Join("err"));
    EXPECT_EQ(result.exitCode, 64) << result.err;
    EXPECT_TRUE(Contains(result.err, "'" + closed + "/new': cannot write there (Permission denied)")) << result.err;
#endif
}

// On a terminal of 60 columns no progress line reaches the last column, even
// with long Japanese folder names, and the search draws its own line. (The
// list of fonts and the statements are ordinary lines the terminal wraps.)
TEST_F(ReviseCommandTest, ProgressFitsANarrowTerminal) {
#ifdef _WIN32
    GTEST_SKIP() << "no pseudo-terminal for a Windows program; the console's width comes from the console itself";
#else
    const std::string deep = "フォント/とても長い名前のフォルダ/さらに長い名前のフォルダ/";
    for (const char* folder : {"1", "2", "3", "4"}) {
        AddFont(deep + folder);
    }
    const TerminalResult result =
        RunToolOnTerminal({"revise", "--dry-run", "--host", host, fonts}, 60, TemporaryFolderVariables(temp.MakeFolder("tmp")));
    EXPECT_EQ(result.exitCode, 0) << result.screen;
    bool sawSearchLine = false;
    bool sawBar = false;
    for (const auto& [piece, width] : DrawnPieces(result.screen)) {
        const bool searchLine = Contains(piece, " folders, ") && Contains(piece, " fonts  ");
        const bool bar = piece.starts_with("[") && Contains(piece, "%  ");
        if (searchLine || bar) {
            EXPECT_LT(width, 60) << piece;
        }
        sawSearchLine |= searchLine;
        sawBar |= bar && Contains(piece, "...");
    }
    EXPECT_TRUE(sawSearchLine) << result.screen;
    EXPECT_TRUE(sawBar) << "long lines are shortened in the middle\n" << result.screen;
#endif
}

}  // namespace
}  // namespace kanafix::testing
