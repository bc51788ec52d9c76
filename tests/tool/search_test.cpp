// `kanafix-tool search`, run as a program over temporary folders.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/font_builder.h"
#include "support/temp_dir.h"
#include "tool/tool_runner.h"

namespace kanafix::testing {
namespace {

class SearchCommandTest : public ::testing::Test {
protected:
    ToolResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), "search");
        return RunTool(output, args);
    }

    std::string Revision(const std::string& name) {
        RevisionSpec spec;
        spec.fontName = "Torivane";
        spec.versionLimit = 0x00010000;
        return temp.Write("host/" + name, BuildRevisionFile(spec));
    }

    TempDir temp;
    TempDir output;
};

const std::string kSeparator(1, static_cast<char>(std::filesystem::path::preferred_separator));

TEST_F(SearchCommandTest, PrintsTheFoundFontsOfTheRootsInOrder) {
    Revision("N-QRZabc.bin");
    const Bytes font = SampleFont();
    const std::string first = temp.Write("one/deep/N-QRZabc.otf", font);
    const std::string second = temp.Write("two/N-QRZabc.otf", font);
    temp.Write("two/N-QRZabc.OTF", font);
    temp.Write("two/N-QRZold.otf", font);
    SampleFontOptions tooNew;
    tooNew.fontRevision = 0x00020000;
    const std::string revised = temp.Write("two/sub/N-QRZabc.otf", SampleFont(tooNew));

    const ToolResult run = Run({"--host", temp.Join("host"), temp.Join("two"), temp.Join("one") + kSeparator});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, second + "\n" + first + "\n");
    // The copy above the version limit is named, not listed; a host folder
    // without a manifest is said once to be unverified.
    const std::string unverified = "kanafix-tool: search: the host folder '" + temp.Join("host") + kSeparator +
                                   "' has no signed manifest: its revision files are not verified\n";
    EXPECT_EQ(run.err, unverified + "already revised: " + revised + " (Torivane, fontRevision 2.0)\n");

    const ToolResult progress =
        Run({"--progress", "--host", temp.Join("host"), temp.Join("two"), temp.Join("one")});
    EXPECT_EQ(progress.exitCode, 0);
    EXPECT_EQ(progress.out, run.out);
    // Off a terminal, a line for each folder reported, never one that calls
    // a folder a drive.
    EXPECT_TRUE(progress.err.starts_with(unverified + "searching: " + temp.Join("two") + kSeparator)) << progress.err;
    EXPECT_EQ(progress.err.find("ドライブ"), std::string::npos) << progress.err;
}

// A folder name may hold a line feed or an escape sequence: it reaches the
// terminal escaped, never as a control character.
TEST_F(SearchCommandTest, NamesAreShownWithControlCharactersEscaped) {
#ifndef _WIN32  // Windows allows no control characters in file names
    Revision("N-QRZabc.bin");
    temp.Write("root/evil\n\x1b[2J/N-QRZabc.otf", SampleFont());
    const ToolResult run = Run({"--host", temp.Join("host"), temp.Join("root")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, temp.Join("root") + "/evil\\x0A\\x1B[2J/N-QRZabc.otf\n");
#endif

    const ToolResult unknown = RunTool(output, {"search", "--\x1b[31m"});
    EXPECT_EQ(unknown.exitCode, 64);
    EXPECT_TRUE(Contains(unknown.err, "unknown option '--\\x1B[31m'")) << unknown.err;
}

TEST_F(SearchCommandTest, FindingNothingIsStillASuccessfulSearch) {
    Revision("N-QRZabc.bin");
    temp.Write("empty/readme.txt", "nothing here");
    const ToolResult run = Run({"--host", temp.Join("host"), temp.Join("empty")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(SearchCommandTest, AHostFolderWithoutRevisionFilesIsAnError) {
    temp.Write("host/readme.txt", "no revision files");
    temp.Write("host/N-QRZbad.bin", "not a revision file at all, too short for a header");
    temp.MakeFolder("root");
    // The codes revise gives: 13 without a revision file, 64 for a host
    // folder that does not exist.
    const struct {
        std::string host;
        std::string message;
        int exitCode;
    } cases[] = {
        {temp.Join("host"), "no revision file (named N-QRZ...) in '" + temp.Join("host") + kSeparator + "'", 13},
        {temp.Join("missing"), "'" + temp.Join("missing") + "': " + MissingFileText(), 64},
    };
    for (const auto& [host, message, exitCode] : cases) {
        const ToolResult run = Run({"--host", host, temp.Join("root")});
        EXPECT_EQ(run.exitCode, exitCode) << host;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// A revision file larger than any revision needs is refused unread, with
// its reason, beside the usable ones (the search says something could not
// be read) and when it is the only one (no catalogue).
TEST_F(SearchCommandTest, AnOversizedRevisionFileIsRefusedWithItsReason) {
    const std::string big = temp.Join("host/N-QRZbig.bin");
    temp.Write("host/N-QRZbig.bin", BuildRevisionFile(RevisionSpec{}));
    std::filesystem::resize_file(PathFromText(big), (uint64_t{64} << 20) + 1);  // sparse
    const std::string refusal =
        "cannot read the revision file '" + big + "': it is larger than 64 MiB, more than any revision file needs";
    temp.MakeFolder("root");

    const ToolResult alone = Run({"--host", temp.Join("host"), temp.Join("root")});
    EXPECT_EQ(alone.exitCode, 13) << alone.err;
    EXPECT_TRUE(Contains(alone.err, refusal)) << alone.err;

    Revision("N-QRZabc.bin");
    const std::string font = temp.Write("root/N-QRZabc.otf", SampleFont());
    const ToolResult beside = Run({"--host", temp.Join("host"), temp.Join("root")});
    EXPECT_EQ(beside.exitCode, 20) << beside.err;
    EXPECT_EQ(beside.out, font + "\n");
    EXPECT_TRUE(Contains(beside.err, refusal)) << beside.err;
}

// The walk stops at a fixed depth and says which folder it did not enter;
// a font just above that depth is still found.
TEST_F(SearchCommandTest, AFolderBelowTheDepthLimitIsReportedNotSearched) {
#ifdef _WIN32
    GTEST_SKIP() << "paths of 256 folders exceed what the Windows test folders allow";
#endif
    Revision("N-QRZabc.bin");
    std::string deepest = "root";
    for (int level = 0; level < 256; ++level) {
        deepest += kSeparator + "d";
    }
    const std::string found = temp.Write(deepest + kSeparator + "N-QRZabc.otf", SampleFont());
    temp.Write(deepest + kSeparator + "d" + kSeparator + "N-QRZabc.otf", SampleFont());
    const ToolResult run = Run({"--host", temp.Join("host"), temp.Join("root")});
    EXPECT_EQ(run.exitCode, 20) << run.err;
    EXPECT_EQ(run.out, found + "\n");
    EXPECT_TRUE(Contains(run.err, "did not search the folder '" + temp.Join(deepest + kSeparator + "d") + kSeparator +
                                      "': it lies deeper than the search goes"))
        << run.err;
}

TEST_F(SearchCommandTest, BadArgumentsAreRefusedWithUsage) {
    Revision("N-QRZabc.bin");
    const std::vector<std::vector<std::string>> cases = {
        {"--host"},
        {"--host", temp.Join("host"), "--fast"},
        {"--host", temp.Join("host"), temp.Join("no-such-folder")},
    };
    for (const auto& args : cases) {
        const ToolResult run = Run(args);
        EXPECT_EQ(run.exitCode, 64) << args.back();
        EXPECT_FALSE(run.err.empty());
        EXPECT_EQ(run.out, "");
    }
}

#ifdef _WIN32
// Windows: a file or pipe gets the code page the system's own tools write,
// which holds no emoji: the name is escaped and standard error says so and
// where the exact name is; --json and --utf8 write it as it is.
TEST_F(SearchCommandTest, APipeGetsTheCodePageWithNamesItCannotHoldEscaped) {
    Revision("N-QRZabc.bin");
    const std::string emoji = "\xF0\x9F\x98\x80";
    const std::string font = temp.Write(emoji + "/N-QRZabc.otf", SampleFont());
    const std::vector<std::pair<std::string, std::string>> locale = {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "C"}};
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"search", "--host", temp.Join("host"), temp.Join(emoji)};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProgram(ToolPath(), args, locale, output.Join("tool.out"), output.Join("tool.err"));
    };
    std::string escaped = font;
    escaped.replace(escaped.find(emoji), emoji.size(), "\\U0001F600");

    const ToolResult plain = run({});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    // The code page's text ends its lines with CR LF, as Windows' own tools
    // write them; the notice is a line of its own.
    EXPECT_EQ(plain.out, escaped + "\r\n");
    EXPECT_TRUE(Contains(plain.err, "\r\nkanafix-tool: characters this code page cannot hold")) << plain.err;
    EXPECT_TRUE(Contains(plain.err, "\\uXXXX")) << plain.err;
    EXPECT_TRUE(Contains(plain.err, "--json")) << plain.err;

    const ToolResult utf8 = run({"--utf8"});
    EXPECT_EQ(utf8.out, font + "\n");
    // Only the notice of a host folder without a manifest: nothing escaped.
    EXPECT_FALSE(Contains(utf8.err, "\\uXXXX")) << utf8.err;
    EXPECT_TRUE(Contains(utf8.err, "has no signed manifest")) << utf8.err;
    const ToolResult json = run({"--json"});
    EXPECT_TRUE(Contains(json.out, emoji)) << json.out;
    EXPECT_FALSE(Contains(json.err, "\\uXXXX")) << json.err;
}
#endif  // Linux writes UTF-8 everywhere

}  // namespace
}  // namespace kanafix::testing
