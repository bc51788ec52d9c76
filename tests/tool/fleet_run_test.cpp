// `kanafix-tool search` and `revise` as a fleet runs them, through the built
// program: revisions that are already in place, what the search is told to
// leave out, folders it cannot walk, and links given or met.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "revise/engine_fixture.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"
#include "tool/tool_runner.h"

namespace kanafix::testing {
namespace {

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
    const auto marked = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(PathFromText(font), marked);

    for (const bool dryRun : {true, false}) {
        SCOPED_TRACE(dryRun ? "dry run" : "run");
        const ToolResult again = Run("revise", {dryRun ? "-n" : "--yes", "--json"});
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_TRUE(JsonHolds(again.out, "d['fonts'][0]['status'] == 'already-revised' and "
                                         "d['result']['revised'] == 0"))
            << again.out;
        EXPECT_TRUE(ReadFileBytes(font) == revised);
        EXPECT_EQ(std::filesystem::last_write_time(PathFromText(font)), marked);

        const ToolResult text = Run("revise", {dryRun ? "-n" : "--yes"});
        EXPECT_EQ(text.exitCode, 0) << text.err;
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

}  // namespace
}  // namespace kanafix::testing
