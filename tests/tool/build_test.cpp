// Runs the built `kanafix-tool build` on the bundled sample and on fonts made
// by the test builders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "revise/revise_in_memory.h"
#include "support/samples_folder.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"
#include "tool/tool_runner.h"

namespace kanafix::tool {
namespace {

using testing::Bytes;
using testing::Contains;
using testing::RunTool;
using testing::ToolResult;

using testing::SamplesFolder;

const char* const kFaces[] = {"N-QRZTorivane-Regular", "N-QRZTorivane-Bold"};

// The committed revision files are what the tool makes from the committed
// fonts, so the sample can always be made again.
TEST(BuildTool, RemakesTheBundledRevisionFilesByteForByte) {
    testing::TempDir dir;
    for (const char* face : kFaces) {
        SCOPED_TRACE(face);
        const std::string samples = SamplesFolder();
        const std::string output = dir.Join(std::string(face) + ".krv");
        const ToolResult result =
            RunTool(dir, {"build", samples + "installed/" + face + ".otf",
                          samples + "revised/" + face + ".otf", "-o", output});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(Contains(result.out, "font name 'Torivane', version limit 0x00010000, 15 tables"))
            << result.out;
        const Bytes committed = testing::ReadFileBytes(samples + "host/" + face + ".krv");
        ASSERT_FALSE(committed.empty());
        EXPECT_TRUE(testing::ReadFileBytes(output) == committed);
    }
}

// What the engine makes of an installed sample font and its revision file
// is the vendor's revised font with the installed copy's serial: checked
// here by writing that serial into the revised font by hand.
TEST(BuildTool, BundledRevisionsGiveTheRevisedFontsWithTheInstalledSerial) {
    for (const char* face : kFaces) {
        SCOPED_TRACE(face);
        const std::string samples = SamplesFolder();
        const Bytes installed = testing::ReadFileBytes(samples + "installed/" + face + ".otf");
        const Bytes revision = testing::ReadFileBytes(samples + "host/" + face + ".krv");
        Bytes expected = testing::ReadFileBytes(samples + "revised/" + face + ".otf");
        ASSERT_FALSE(installed.empty());
        ASSERT_FALSE(expected.empty());

        const auto macSerial = testing::NameString(installed, 1, 0, 0, 13);
        const auto winSerial = testing::NameString(installed, 3, 1, 0x409, 13);
        ASSERT_TRUE(macSerial && winSerial);
        ASSERT_NE(testing::NameString(expected, 1, 0, 0, 13), macSerial);
        const std::vector<testing::DirectoryEntry> directory = testing::ReadDirectory(expected);
        for (size_t slot = 0; slot < directory.size(); ++slot) {
            const testing::DirectoryEntry& entry = directory[slot];
            if (entry.tag != "name") {
                continue;
            }
            const uint16_t count = testing::GetU16(expected, entry.offset + 2);
            const uint16_t storage = testing::GetU16(expected, entry.offset + 4);
            for (size_t i = 0; i < count; ++i) {
                const size_t record = entry.offset + 6 + 12 * i;
                if (testing::GetU16(expected, record + 6) != 13) {
                    continue;
                }
                const Bytes& serial = testing::GetU16(expected, record) == 1 ? *macSerial : *winSerial;
                const size_t length = testing::GetU16(expected, record + 8);
                const size_t start = entry.offset + storage + testing::GetU16(expected, record + 10);
                ASSERT_EQ(length, serial.size());
                std::copy(serial.begin(), serial.end(), expected.begin() + static_cast<long>(start));
            }
            testing::SetU32(expected, 12 + 16 * slot + 4,
                            testing::Checksum(expected.data() + entry.offset, entry.length));
        }
        for (const testing::DirectoryEntry& entry : directory) {
            if (entry.tag == "head") {
                testing::SetU32(expected, entry.offset + 8, 0);
                testing::SetU32(expected, entry.offset + 8, 0xB1B0AFBAu - testing::FileSum(expected));
            }
        }

        Bytes revised;
        ASSERT_EQ(revise::ReviseInMemory(installed, revision, revised), revise::kStatusOk);
        EXPECT_TRUE(revised == expected);
    }
}

TEST(BuildTool, NameAndLimitOptions) {
    testing::TempDir dir;
    const std::string oldFont = dir.Write("old.otf", testing::SampleFont({.fontRevision = 0x00010000}));
    // NEW lies above every limit given here.
    const std::string newFont = dir.Write("new.otf", testing::SampleFont({.fontRevision = 0x00040000, .contentSeed = 2}));
    const std::string output = dir.Join("N-QRZx.krv");
    struct Case {
        std::vector<std::string> options;
        std::string name;
        uint32_t limit;
    };
    const std::vector<Case> cases = {
        {{}, "Torivane", 0x00010000},
        {{"--limit", "2.5"}, "Torivane", 0x00028000},
        {{"--limit", "1.1"}, "Torivane", 0x0001199A},
        {{"--limit", "3"}, "Torivane", 0x00030000},
        {{"--limit", "0x0001ABCD", "--name", "Torivane Pro"}, "Torivane Pro", 0x0001ABCD},
        {{"--name", std::string(32, 'N')}, std::string(32, 'N'), 0x00010000},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"build", oldFont, newFont, "-o", output};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolResult result = RunTool(dir, args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const Bytes file = testing::ReadFileBytes(output);
        ASSERT_GE(file.size(), 53u);
        std::string name(file.begin() + 4, file.begin() + 36);
        name.resize(name.find('\0') == std::string::npos ? 32 : name.find('\0'));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(testing::GetU32(file, 36), c.limit) << c.options.size();
    }
}

// Every refusal gives one message on the error output, a nonzero exit code
// and no revision file; a file already at the output path stays as it was.
TEST(BuildTool, RefusalsWriteNothing) {
    testing::TempDir dir;
    const std::string oldFont = dir.Write("old.otf", testing::SampleFont());
    const std::string newFont = dir.Write("new.otf", testing::SampleFont({.contentSeed = 3}));
    testing::SampleFontOptions fewer;
    fewer.tags.pop_back();
    const std::string fewerTables = dir.Write("fewer.otf", testing::SampleFont(fewer));
    testing::SampleFontOptions signed_;
    signed_.tags.push_back("DSIG");
    const std::string withDsig = dir.Write("dsig.otf", testing::SampleFont(signed_));
    testing::FontSpec trueTypeSpec = testing::SampleFontSpec();
    trueTypeSpec.sfntVersion = 0x00010000;
    const std::string trueType = dir.Write("truetype.ttf", testing::BuildFont(trueTypeSpec));
    const std::string longName =
        dir.Write("long.otf", testing::SampleFont({.fifthText = std::string(33, 'L')}));

    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{oldFont, fewerTables}, 1, "has 9 tables, " + fewerTables + " has 8"},
        {{withDsig, withDsig}, 1, ": table 'DSIG' is not one of the tables a revision can carry"},
        {{trueType, newFont}, 1, trueType + ": a TrueType font"},
        {{longName, newFont}, 1, "is 33 bytes long; a revision file holds at most 32"},
        {{oldFont, newFont, "--name", std::string(40, 'n')}, 1, "is 40 bytes long"},
        {{dir.Join("missing.otf"), newFont}, 1, "cannot read '" + dir.Join("missing.otf") + "'"},
        {{oldFont, dir.folder()}, 1, "cannot read"},
        {{oldFont, newFont, "--limit", "2."}, 64, "--limit needs a version"},
        {{oldFont, newFont, "--limit", "0x123456789"}, 64, "--limit needs a version"},
        {{oldFont, newFont, "--limit", "65536"}, 64, "--limit needs a version"},
        {{oldFont, newFont, "--frobnicate"}, 64, "unknown option '--frobnicate'"},
        {{oldFont}, 64, "give the old font, the new font and -o REVISION"},
    };
    const std::string output = dir.Join("N-QRZout.krv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dir.Write("N-QRZout.krv", std::string("earlier content"));
        std::vector<std::string> args = {"build"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", output});
        const ToolResult result = RunTool(dir, args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
        EXPECT_TRUE(result.out.empty());
        const Bytes left = testing::ReadFileBytes(output);
        EXPECT_EQ(std::string(left.begin(), left.end()), "earlier content");
    }

    // The refusal in the user's language: the same facts in Japanese.
    const ToolResult japanese =
        RunTool(dir, {"build", oldFont, fewerTables, "-o", output}, {{"LANG", "ja_JP.UTF-8"}});
    EXPECT_EQ(japanese.exitCode, 1);
    EXPECT_TRUE(Contains(japanese.err, oldFont + " のテーブルは 9 個、" + fewerTables + " のテーブルは 8 個です。"))
        << japanese.err;
}

// A revision that revise would apply again and again (NEW within the limit)
// or that turns one font into another is refused with its reason and no
// file, unless --force is given; then it is built with a warning.
TEST(BuildTool, RevisionsThatNeverSettleAreRefusedUnlessForced) {
    testing::TempDir dir;
    // Named as the catalogue pairs them, so that no other warning is given.
    const std::string oldFont = dir.Write("N-QRZx.otf", testing::SampleFont({.fontRevision = 0x00010000}));
    const std::string newFont =
        dir.Write("new.otf", testing::SampleFont({.fontRevision = 0x00020000, .contentSeed = 2}));
    const std::string boldFont = dir.Write(
        "bold.otf", testing::SampleFont({.fontRevision = 0x00020000, .fifthText = "Torivane Bold", .contentSeed = 2}));
    struct Case {
        std::vector<std::string> args;
        std::string reason;  // empty: built without a word
    };
    const std::vector<Case> cases = {
        {{oldFont, oldFont}, "fontRevision 1.0 is not above the limit 1.0"},
        {{oldFont, newFont, "--limit", "2"}, "fontRevision 2.0 is not above the limit 2.0"},
        {{oldFont, newFont, "--limit", "0x00030000"}, "fontRevision 2.0 is not above the limit 3.0"},
        {{oldFont, boldFont}, "the fifth name record of OLD reads 'Torivane', that of NEW 'Torivane Bold'"},
        {{oldFont, newFont, "--limit", "1.99998"}, ""},
        {{oldFont, newFont}, ""},
    };
    const std::string output = dir.Join("N-QRZx.krv");
    for (const Case& c : cases) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(c.args.back() + (force ? " --force" : ""));
            std::filesystem::remove(testing::PathFromText(output));
            std::vector<std::string> args = {"build", "-o", output};
            args.insert(args.end(), c.args.begin(), c.args.end());
            if (force) {
                args.push_back("--force");
            }
            const ToolResult result = RunTool(dir, args);
            const bool refused = !c.reason.empty() && !force;
            EXPECT_EQ(result.exitCode, refused ? 1 : 0) << result.err;
            EXPECT_EQ(testing::ReadFileBytes(output).empty(), refused);
            if (c.reason.empty()) {
                EXPECT_TRUE(result.err.empty()) << result.err;
            } else {
                EXPECT_TRUE(Contains(result.err, c.reason)) << result.err;
                EXPECT_EQ(Contains(result.err, "--force builds it anyway"), refused) << result.err;
                EXPECT_EQ(Contains(result.err, "warning"), force) << result.err;
            }
        }
    }
}

// The revision file may not replace one of the fonts, however its path
// reaches it.
TEST(BuildTool, OutputThatIsOneOfTheFontsIsRefused) {
    testing::TempDir dir;
    const Bytes oldBytes = testing::SampleFont();
    const Bytes newBytes = testing::SampleFont({.contentSeed = 3});
    const std::string oldFont = dir.Write("old.otf", oldBytes);
    const std::string newFont = dir.Write("new.otf", newBytes);
    std::filesystem::create_hard_link(testing::PathFromText(newFont), testing::PathFromText(dir.Join("hard-link-to-new.otf")));
    std::vector<std::string> outputs = {
        newFont,
        dir.folder() + "./old.otf",
        dir.folder() + "../" + dir.path().filename().string() + "/new.otf",
        dir.Join("hard-link-to-new.otf"),
    };
    std::error_code noLink;
    std::filesystem::create_symlink(testing::PathFromText(oldFont), testing::PathFromText(dir.Join("link-to-old.otf")),
                                    noLink);
#ifndef _WIN32
    ASSERT_FALSE(noLink) << noLink.message();
#endif
    if (!noLink) {  // wine makes no symbolic links
        outputs.push_back(dir.Join("link-to-old.otf"));
    }
    for (const std::string& output : outputs) {
        const ToolResult result = RunTool(dir, {"build", oldFont, newFont, "-o", output});
        EXPECT_EQ(result.exitCode, 1) << output;
        EXPECT_TRUE(Contains(result.err, "would replace one of the fonts")) << output << "\n" << result.err;
        EXPECT_EQ(testing::ReadFileBytes(oldFont), oldBytes) << output;
        EXPECT_EQ(testing::ReadFileBytes(newFont), newBytes) << output;
    }
}

}  // namespace
}  // namespace kanafix::tool
