// kanafix-tool apply: one font, one revision file, the result in OUT.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "revise/engine_fixture.h"
#include "support/fake_platform.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"
#include "tool/tool_runner.h"
#include "tool/commands/commands.h"

namespace kanafix::tool {
namespace {

using testing::Bytes;

class ApplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        pair = testing::StandardPair();
        fontPath = dir.Write("fonts/N-QRZabc.otf", pair.installed);
        revisionPath = dir.Write("host/N-QRZabc.bin", pair.revision);
        outPath = dir.Join("out/revised.otf");
        dir.MakeFolder("out");
        tempFolder = dir.MakeFolder("tmp");
    }

    // Runs the tool with the test's own temporary folder.
    testing::ToolResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), "apply");
        return testing::RunTool(dir, args, testing::TemporaryFolderVariables(tempFolder));
    }

    bool TempFolderEmpty() const { return std::filesystem::is_empty(tempFolder); }

    static size_t Lines(const std::string& text) {
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    }

    testing::TempDir dir;
    testing::FontPair pair;
    std::string fontPath;
    std::string revisionPath;
    std::string outPath;
    std::string tempFolder;
};

TEST_F(ApplyTest, WritesTheRevisedFontToOutAndLeavesTheFontAlone) {
    const testing::ToolResult result = Run({fontPath, revisionPath, "-o", outPath});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(testing::ReadFileBytes(outPath), pair.expected);
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.installed);
    EXPECT_EQ(Lines(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find("revised font written"), std::string::npos) << result.err;
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(ApplyTest, ProgressShowsEveryReportWithBothLines) {
    const testing::ToolResult result = Run({fontPath, revisionPath, "-o", outPath, "--progress"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* line : {" 10%  ", " 20%  ", " 30%  ", " 40%  ", " 55%  ", " 65%  ", " 75%  ", " 90%  "}) {
        EXPECT_NE(result.err.find(line), std::string::npos) << line << "\n" << result.err;
    }
    // Off a terminal: the font's line once, then one line per report, in
    // the user's language.
    EXPECT_EQ(result.err.find("Revising " + fontPath + "\n"), 0u) << result.err;
    EXPECT_NE(result.err.find(" 90%  90%  Making the file N-QRZabc\n"), std::string::npos) << result.err;
    EXPECT_EQ(Lines(result.err), 10u) << result.err;  // the font, eight reports and the closing line

    auto japaneseEnvironment = testing::TemporaryFolderVariables(tempFolder);
    japaneseEnvironment.emplace_back("LANG", "ja_JP.UTF-8");
    const testing::ToolResult japanese = testing::RunTool(
        dir, {"apply", fontPath, revisionPath, "-o", outPath, "--progress"}, japaneseEnvironment);
    EXPECT_EQ(japanese.err.find(fontPath + "の改訂をしています。\n"), 0u) << japanese.err;
    EXPECT_NE(japanese.err.find(" 90%  90%  N-QRZabcのファイルを作成しています。\n"), std::string::npos)
        << japanese.err;
}

TEST_F(ApplyTest, ExitCodeIsTheStatusAndOutIsNotWritten) {
    Bytes trueType = pair.installed;
    testing::SetU32(trueType, 0, 0x00010000);
    const std::string trueTypePath = dir.Write("fonts/truetype.otf", trueType);
    testing::RevisionSpec misfit = testing::RevisionBetween(pair.installed, pair.vendorRevised);
    misfit.records.erase(misfit.records.begin());  // not the last table of the font
    const std::string misfitPath = dir.Write("host/misfit.bin", testing::BuildRevisionFile(misfit));
    const std::string cutPath =
        dir.Write("host/cut.bin", Bytes(pair.revision.begin(), pair.revision.begin() + 70));
    // One table rebuilt as 1 GiB of zeros after the others, from an empty
    // patch block: refused before any of it is allocated.
    testing::RevisionSpec zeroTable = testing::RevisionBetween(pair.installed, pair.vendorRevised);
    const uint32_t afterTables = (zeroTable.newFontLength + 3) / 4 * 4;
    testing::RevisionRecord& last = zeroTable.records.back();
    last.hasPatch = true;
    last.copies.clear();
    last.inserts.clear();
    last.newOffset = afterTables;
    last.newLength = 1u << 30;
    zeroTable.newFontLength = afterTables + (1u << 30);
    const std::string zeroTablePath = dir.Write("host/zero-table.bin", testing::BuildRevisionFile(zeroTable));

    struct Case {
        const char* what;
        std::string font;
        std::string revision;
        int status;
        const char* words;
    };
    const Case cases[] = {
        {"TrueType font", trueTypePath, revisionPath, 1, "cannot be used"},
        {"revision for another table set", fontPath, misfitPath, 1,
         "does not fit the revision file: its table count differs from the font's (status 1)"},
        {"missing font", dir.Join("fonts/none.otf"), revisionPath, 1, "cannot be used"},
        {"cut revision file", fontPath, cutPath, 7,
         "revision file cannot be read: its table records run past the end of the file (status 7)"},
        {"missing revision file", fontPath, dir.Join("host/none.bin"), 7,
         "revision file cannot be read: it is missing, unreadable or empty"},
        {"a revised font of 1 GiB of zeros", fontPath, zeroTablePath, 7,
         "the revised font would be larger than the font, the revision file and 64 KiB together"},
    };
    for (const Case& c : cases) {
        const testing::ToolResult result = Run({c.font, c.revision, "-o", outPath});
        EXPECT_EQ(result.exitCode, c.status) << c.what << "\n" << result.err;
        EXPECT_NE(result.err.find(c.words), std::string::npos) << c.what << "\n" << result.err;
        EXPECT_EQ(Lines(result.err), 1u) << c.what << "\n" << result.err;
        EXPECT_FALSE(std::filesystem::exists(outPath)) << c.what;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Join("out")),
                                std::filesystem::directory_iterator()),
                  0)
            << c.what << ": nothing is left beside OUT";
    }
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(ApplyTest, OutThroughALinkOrInAMissingFolderGives2) {
    testing::ToolResult result;
#ifndef _WIN32  // wine makes no symbolic links
    const std::string victim = dir.Write("victim.otf", std::string("keep me"));
    std::filesystem::create_symlink(victim, outPath);
    result = Run({fontPath, revisionPath, "-o", outPath});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(testing::ReadFileBytes(victim), testing::Text("keep me"));
    EXPECT_TRUE(std::filesystem::is_symlink(outPath));
#endif

    result = Run({fontPath, revisionPath, "-o", dir.Join("nowhere/revised.otf")});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("could not be written"), std::string::npos) << result.err;
}

TEST_F(ApplyTest, RefusesOutThatIsAnInputAndBadArguments) {
    testing::ToolResult result = Run({fontPath, revisionPath, "-o", fontPath});
    EXPECT_EQ(result.exitCode, 64);
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.installed);
    result = Run({fontPath, revisionPath, "-o", dir.Join("fonts/../fonts/N-QRZabc.otf")});
    EXPECT_EQ(result.exitCode, 64);
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.installed);

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {fontPath, revisionPath},
             {fontPath, "-o", outPath},
             {fontPath, revisionPath, "-o"},
             {fontPath, revisionPath, "-o", outPath, "--fast"},
         }) {
        result = Run(args);
        EXPECT_EQ(result.exitCode, 64);
        EXPECT_NE(result.err.find("kanafix-tool apply --help"), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(outPath));
    }
}

// Ctrl-C is a stop request: the engine stops at its next report, status 6,
// and OUT is not written.
class InterruptedPlatform : public testing::FakeMachine, public testing::FakeProcess {
public:
    void CatchInterrupt() override {}
    bool InterruptRequested() override { return true; }
};

TEST_F(ApplyTest, InterruptStopsWith6AndWritesNothing) {
    InterruptedPlatform interrupted;
    testing::ScopedFake scoped(interrupted);
    testing::CapturedConsole captured;
    EXPECT_EQ(RunTool({"apply", fontPath, revisionPath, "-o", outPath}, captured.console), 6);
    EXPECT_FALSE(std::filesystem::exists(outPath));
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.installed);
}

}  // namespace
}  // namespace kanafix::tool
