// `kanafix-tool search`, run as a program over temporary folders.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/font_builder.h"
#include "support/temp_dir.h"

namespace kanafix::testing {
namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string FileText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

class SearchCommandTest : public ::testing::Test {
protected:
    ToolRun Run(const std::vector<std::string>& args) {
        std::string command = Quoted(KANAFIX_TOOL_PATH) + " search";
        for (const std::string& arg : args) {
            command += " " + Quoted(arg);
        }
        const std::string out = output.Join("out"), err = output.Join("err");
        command += " >" + Quoted(out) + " 2>" + Quoted(err) + " </dev/null";
        ToolRun run;
        const int status = std::system(command.c_str());
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = FileText(out);
        run.err = FileText(err);
        return run;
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

TEST_F(SearchCommandTest, PrintsTheFoundFontsOfTheRootsInOrder) {
    Revision("N-QRZabc.bin");
    const Bytes font = SampleFont();
    const std::string first = temp.Write("one/deep/N-QRZabc.otf", font);
    const std::string second = temp.Write("two/N-QRZabc.otf", font);
    temp.Write("two/N-QRZabc.OTF", font);
    temp.Write("two/N-QRZold.otf", font);
    SampleFontOptions tooNew;
    tooNew.fontRevision = 0x00020000;
    temp.Write("two/sub/N-QRZabc.otf", SampleFont(tooNew));

    const ToolRun run = Run({"--host", temp.Join("host"), temp.Join("two"), temp.Join("one") + "/"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, second + "\n" + first + "\n");
    EXPECT_EQ(run.err, "");

    const ToolRun progress =
        Run({"--progress", "--host", temp.Join("host"), temp.Join("two"), temp.Join("one")});
    EXPECT_EQ(progress.exitCode, 0);
    EXPECT_EQ(progress.out, run.out);
    const std::string drives = temp.Join("two") + "/ドライブを検索しました。\n" + temp.Join("one") +
                               "/ドライブを検索しました。\n";
    EXPECT_EQ(progress.err.substr(0, drives.size()), drives);
}

TEST_F(SearchCommandTest, FindingNothingIsStillASuccessfulSearch) {
    Revision("N-QRZabc.bin");
    temp.Write("empty/readme.txt", "nothing here");
    const ToolRun run = Run({"--host", temp.Join("host"), temp.Join("empty")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(SearchCommandTest, AHostFolderWithoutRevisionFilesIsAnError) {
    temp.Write("host/readme.txt", "no revision files");
    temp.Write("host/N-QRZbad.bin", "not a revision file at all, too short for a header");
    temp.MakeFolder("root");
    for (const std::string& host : {temp.Join("host"), temp.Join("missing")}) {
        const ToolRun run = Run({"--host", host, temp.Join("root")});
        EXPECT_EQ(run.exitCode, 1) << host;
        EXPECT_NE(run.err.find("no revision file in '" + host + "/'"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(SearchCommandTest, BadArgumentsAreRefusedWithUsage) {
    Revision("N-QRZabc.bin");
    const std::vector<std::vector<std::string>> cases = {
        {"--host"},
        {"--host", temp.Join("host"), "--fast"},
        {"--host", temp.Join("host"), temp.Join("no-such-folder")},
    };
    for (const auto& args : cases) {
        const ToolRun run = Run(args);
        EXPECT_EQ(run.exitCode, 2) << args.back();
        EXPECT_FALSE(run.err.empty());
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace kanafix::testing
