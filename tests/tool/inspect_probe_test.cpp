// Runs the built kanafix-tool on fonts and revision files written by the
// test builders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/font_builder.h"
#include "support/temp_dir.h"
#include "tool/tool_runner.h"

namespace kanafix::tool {
namespace {

using testing::Bytes;
using testing::Contains;
using testing::RunTool;
using testing::ToolResult;

// Checks the inspect and probe subcommands from the outside: the tests build fonts or revision
// files in memory, spoil some of them at known offsets, write them to a TempDir, run the tool on
// the path and compare exit code, report and error text. The expected exit codes are 0 for a
// usable file, 1 for one that cannot be read as its format, 3 for an inspected font with a wrong
// checksum and 64 for wrong arguments. A font meant to pass inspect goes through
// WithCheckSumAdjustment last, because any later change to its bytes would spoil the font-wide
// sum.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search resumes one character after the last hit, not after its end, so overlapping
    // matches count too: "aa" is found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Counts newline characters, so a last line without one is not counted. A result of 1 for an error
// text therefore means that its message was ended by a newline.
size_t Lines(const std::string& text) {
    size_t count = 0;
    for (char c : text) {
        count += c == '\n';
    }
    return count;
}

// The font with the head.checkSumAdjustment a font maker writes (the
// builders leave it 0): the magic number less the whole file's word sum.
Bytes WithCheckSumAdjustment(Bytes font) {
    for (const testing::DirectoryEntry& entry : testing::ReadDirectory(font)) {
        if (entry.tag != "head") {
            continue;
        }
        // The sum is defined over the file with this field at zero, so an earlier value must be
        // cleared before adding up. The field lies 8 bytes into head.
        testing::SetU32(font, entry.offset + 8, 0);
        Bytes padded = font;
        // Rounds up to whole 32-bit words, for example 53 bytes to 56, so that the last GetU32
        // stays inside the buffer. Only the copy is padded; the returned font keeps its length.
        padded.resize((padded.size() + 3) / 4 * 4, 0);
        uint32_t sum = 0;
        for (size_t at = 0; at < padded.size(); at += 4) {
            sum += testing::GetU32(padded, at);
        }
        // Both the sum and this subtraction wrap modulo 2^32, as the format wants. The directory's
        // checksum for head is left as it was, and the tests still expect it to match, so inspect
        // has to leave this field out of head's own sum.
        testing::SetU32(font, entry.offset + 8, 0xB1B0AFBA - sum);
    }
    return font;
}

// The expected directory lines are made from the font's own directory rather than written out, so
// they follow the builder if its offsets or lengths change.
TEST(InspectTest, ReportsTheOffsetTableDirectoryRevisionFifthTextAndSerials) {
    testing::TempDir dir;
    const Bytes font =
        WithCheckSumAdjustment(testing::SampleFont({.fontRevision = 0x00028000, .fifthText = "Torivane Std"}));
    const std::string path = dir.Write("N-QRZ-font.otf", font);
    const ToolResult result = RunTool(dir, {"inspect", path});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty());
    EXPECT_TRUE(Contains(result.out, "sfntVersion        0x4F54544F ('OTTO')")) << result.out;
    EXPECT_TRUE(Contains(result.out, "numTables          9"));
    for (const testing::DirectoryEntry& entry : testing::ReadDirectory(font)) {
        char line[128];
        std::snprintf(line, sizeof line, "'%s'    0x%08X  %10u  %10u  matches", entry.tag.c_str(),
                      entry.checkSum, entry.offset, entry.length);
        EXPECT_TRUE(Contains(result.out, line)) << line << "\n" << result.out;
    }
    EXPECT_TRUE(Contains(result.out, "head fontRevision  0x00028000 (2.5)"));
    EXPECT_TRUE(Contains(result.out, "checkSumAdjustment 0x")) << result.out;
    // The two leading spaces and the newline tie the count to the end of a report line, so the
    // "does not match" lines cannot add to it.
    EXPECT_EQ(Occurrences(result.out, "  matches\n"), 10u) << "nine tables and the adjustment";
    EXPECT_TRUE(Contains(result.out, "fifth name record  Torivane Std"));
    EXPECT_TRUE(Contains(result.out, "record 13 strings  both present"));
}

TEST(InspectTest, FlagsAStoredChecksumThatDoesNotMatchAndMissingPieces) {
    testing::TempDir dir;
    testing::FontSpec spec = testing::SampleFontSpec();
    // Entry 7 is the name table. With a single record in it there is neither a fifth record nor a
    // pair of record 13 strings, which the last two expectations rely on.
    spec.tables[7].bytes = testing::MakeNameTable({{1, 0, 0, 1, testing::Text("Torivane")}});
    Bytes font = testing::BuildFont(spec);
    // The directory starts at byte 12 with 16 bytes per table, and the checksum follows the 4-byte
    // tag: 12 + 16 * 2 + 4 = 48 is the checksum field of the third entry.
    testing::SetU32(font, 12 + 16 * 2 + 4, 0x12345678);  // cmap's stored checksum
    // Must come after the checksum is overwritten: the directory is part of the font-wide sum, and
    // computing it earlier would make the adjustment a second mismatch.
    font = WithCheckSumAdjustment(font);
    const std::string path = dir.Write("font.otf", font);
    const ToolResult result = RunTool(dir, {"inspect", path});
    // A check for scripts: the report, then the mismatch named, exit code 3.
    ASSERT_EQ(result.exitCode, 3) << result.err;
    EXPECT_EQ(result.err, "kanafix-tool: inspect: '" + path + "': stored checksum does not match in table 'cmap'\n");
    EXPECT_TRUE(Contains(result.out, "0x12345678")) << result.out;
    EXPECT_TRUE(Contains(result.out, "does not match (computed 0x")) << result.out;
    EXPECT_EQ(Occurrences(result.out, "does not match"), 1u) << "exactly one table is flagged";
    EXPECT_EQ(Occurrences(result.out, "  matches\n"), 9u) << "eight tables and the adjustment";
    EXPECT_TRUE(Contains(result.out, "fifth name record  (none: the name table has 1 records)"));
    EXPECT_TRUE(Contains(result.out, "record 13 strings  not both present"));
}

// The font-wide checksum is checked too: every table matches, the stored
// head.checkSumAdjustment does not, and the report says what it should be.
TEST(InspectTest, FlagsACheckSumAdjustmentThatDoesNotMatch) {
    testing::TempDir dir;
    const Bytes good = WithCheckSumAdjustment(testing::SampleFont());
    Bytes font = good;
    // Index 3 is tied to the builder's table order; the assertion below stops the test before the
    // wrong table is changed.
    const uint32_t head = testing::ReadDirectory(font)[3].offset;
    ASSERT_EQ(testing::ReadDirectory(font)[3].tag, "head");
    const uint32_t right = testing::GetU32(font, head + 8);
    // Being off by one in this field leaves the table checksums matching, since head's sum does
    // not take it in. That is why exactly one mismatch is expected in the report.
    testing::SetU32(font, head + 8, right + 1);
    char expected[160];
    std::snprintf(expected, sizeof expected, "head.checkSumAdjustment does not match: stored 0x%08X, computed 0x%08X\n",
                  right + 1, right);
    const std::string path = dir.Write("font.otf", font);
    const ToolResult result = RunTool(dir, {"inspect", path});
    ASSERT_EQ(result.exitCode, 3) << result.err;
    EXPECT_EQ(result.err, "kanafix-tool: inspect: '" + path + "': " + expected);
    EXPECT_EQ(Occurrences(result.out, "does not match"), 1u) << result.out;

    const ToolResult json = RunTool(dir, {"inspect", "--json", path});
    EXPECT_EQ(json.exitCode, 3);
    // The expression is in Python syntax, hence False. JSON has no hexadecimal numbers, so both
    // values appear in decimal here, unlike in the text report.
    EXPECT_TRUE(testing::JsonHolds(dir, json.out,
                                   "d['fonts'][0]['status'] == 'checksum-mismatch' and "
                                   "d['inspect']['checkSumAdjustment'] == {'stored': " + std::to_string(right + 1) +
                                       ", 'computed': " + std::to_string(right) + ", 'matches': False}"))
        << json.out;
    // The same font without the change passes, which shows that the altered field alone caused
    // exit code 3.
    EXPECT_EQ(RunTool(dir, {"inspect", dir.Write("good.otf", good)}).exitCode, 0);
}

TEST(InspectTest, JsonReportEscapesStrings) {
    testing::TempDir dir;
    const Bytes font = WithCheckSumAdjustment(
        testing::SampleFont({.fontRevision = 0x00010000, .fifthText = "Tori\"vane\\ \x01 \xE3\x81\x82"}));
    const ToolResult result = RunTool(dir, {"inspect", "--json", dir.Write("font.otf", font)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "\"fifthNameRecord\": \"Tori\\\"vane\\\\ \\u0001 \xE3\x81\x82\"")) << result.out;
    EXPECT_TRUE(Contains(result.out, "\"fontRevision\": \"1.0\"")) << "the same shape as in search and revise";
    EXPECT_TRUE(Contains(result.out, "\"serialNumbersPresent\": true"));
    EXPECT_TRUE(Contains(result.out, "\"numTables\": 9,")) << result.out;
    EXPECT_TRUE(Contains(result.out, "{\"tag\": \"CFF \", \"checkSum\": "));
    EXPECT_FALSE(Contains(result.out, "\"checkSumMatches\": false"));
    EXPECT_EQ(result.out.front(), '{');
    EXPECT_EQ(result.out.substr(result.out.size() - 2), "}\n");

    // A JSON parser accepts the report.
    EXPECT_TRUE(testing::JsonHolds(dir, result.out,
                                   "d['inspect']['fifthNameRecord'].startswith('Tori\\\"vane') and "
                                   "len(d['inspect']['tables']) == 9 and d['fonts'][0]['fontName'] == "
                                   "d['inspect']['fifthNameRecord']"))
        << result.out;
}

// These fonts keep the builders' zero adjustment, yet exit code 1 is expected and not 3: a file
// whose structure cannot be read is refused without a report.
TEST(InspectTest, UnusableFilesGetOneLineAndExitCodeOne) {
    testing::TempDir dir;
    const Bytes good = testing::SampleFont();
    Bytes trueType = good;
    testing::SetU32(trueType, 0, 0x00010000);
    Bytes tablePastEnd = good;
    // 12 + 16 * 8 + 12 = 152 is the length field of the ninth entry; 0x10000 makes the table claim
    // 65536 bytes.
    testing::SetU32(tablePastEnd, 12 + 16 * 8 + 12, 0x10000);  // post's length
    Bytes brokenName = good;
    const testing::DirectoryEntry name = testing::ReadDirectory(good)[7];
    // At 12 bytes a record after a 6-byte header, 200 records would need 2406 bytes.
    testing::SetU16(brokenName, name.offset + 2, 200);  // name record count
    testing::FontSpec noHead = testing::SampleFontSpec();
    noHead.tables.erase(noHead.tables.begin() + 3);

    struct Case {
        const char* what;
        std::string path;
        std::string message;
    };
    // The cut file keeps 12 + 16 * 4 = 76 bytes, while its header still announces nine tables,
    // whose directory needs 156.
    const Case cases[] = {
        {"TrueType font", dir.Write("tt.ttf", trueType), "not an OpenType font with CFF outlines"},
        {"directory cut short", dir.Write("cut.otf", Bytes(good.begin(), good.begin() + 12 + 16 * 4)),
         "the table directory runs past the end of the file"},
        {"table past the end", dir.Write("past.otf", tablePastEnd), "table 'post' runs past the end of the file"},
        {"name table records past the table", dir.Write("name.otf", brokenName),
         "the name table's records or strings run past the table"},
        {"no head table", dir.Write("nohead.otf", testing::BuildFont(noHead)), "no head table"},
        {"empty file", dir.Write("empty.otf", Bytes{}), "not an OpenType font"},
        {"missing file", dir.Join("absent.otf"), testing::MissingFileText()},
        {"a folder", dir.folder(), "Is a directory"},
    };
    for (const Case& c : cases) {
        const ToolResult result = RunTool(dir, {"inspect", c.path});
        EXPECT_EQ(result.exitCode, 1) << c.what;
        EXPECT_TRUE(result.out.empty()) << c.what;
        EXPECT_EQ(Lines(result.err), 1u) << c.what << ": " << result.err;
        EXPECT_TRUE(Contains(result.err, "kanafix-tool: inspect: '" + c.path + "': " + c.message))
            << c.what << ": " << result.err;
    }
}

TEST(InspectTest, BadArgumentsShowUsage) {
    testing::TempDir dir;
    const std::string font = dir.Write("font.otf", testing::SampleFont());
    // No font, one font too many, and an unknown option. The font itself is readable, so only the
    // arguments can be the cause of exit code 64.
    const std::vector<std::vector<std::string>> cases = {
        {"inspect"}, {"inspect", font, font}, {"inspect", "--xml", font}};
    for (const auto& args : cases) {
        const ToolResult result = RunTool(dir, args);
        EXPECT_EQ(result.exitCode, 64);
        EXPECT_TRUE(Contains(result.err, "Try 'kanafix-tool inspect --help'")) << result.err;
    }
}

TEST(ProbeTest, ReportsNameAndVersionLimit) {
    testing::TempDir dir;
    const Bytes oldFont = testing::SampleFont();
    const Bytes newFont = testing::SampleFont({.contentSeed = 3});
    // The limit is a 16.16 fixed-point number: 0x00028000 is 2 + 0x8000 / 65536 = 2.5.
    const Bytes revision = testing::BuildRevisionFile(
        testing::RevisionBetween(oldFont, newFont, "Torivane Std", 0x00028000));
    const ToolResult result = RunTool(dir, {"probe", dir.Write("N-QRZ-1.krv", revision)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "font name      Torivane Std\n"
                          "version limit  0x00028000 (2.5)\n"
                          "tables         9\n"
                          "new font size  " + std::to_string(newFont.size()) + " bytes\n");
}

// A font may end with up to 64 KiB of zeros after its last table (here
// after the offset table alone).
TEST(ProbeTest, AcceptsAHeaderWithAZeroTail) {
    testing::TempDir dir;
    testing::RevisionSpec spec;
    // With no tables the font ends after its 12-byte offset table, so 4096 leaves a tail of 4084
    // bytes, well within the limit.
    spec.newFontLength = 4096;
    const Bytes bytes = testing::BuildRevisionFile(spec);
    // Makes sure that the file is the bare header, with no records behind it.
    ASSERT_EQ(bytes.size(), 53u);
    const ToolResult result = RunTool(dir, {"probe", dir.Write("tail.krv", bytes)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "new font size  4096 bytes\n")) << result.out;
}

// The decimals are just long enough to round back to the same 16.16 value. 1.00099 * 65536 is
// 65600.88, which rounds to 65601 = 0x00010041, while 1.001 would give 65602. The last case shows
// that the limit is unsigned.
TEST(ProbeTest, FixedPointLimitsReadBackExactly) {
    testing::TempDir dir;
    const std::pair<uint32_t, const char*> cases[] = {
        {0x00010000, "0x00010000 (1.0)"},
        {0x00010041, "0x00010041 (1.00099)"},
        {0x0001199A, "0x0001199A (1.1)"},
        {0x0000FFFF, "0x0000FFFF (0.99998)"},
        {0xFFFF8000, "0xFFFF8000 (65535.5)"},
    };
    for (const auto& [limit, expected] : cases) {
        testing::RevisionSpec spec;
        spec.versionLimit = limit;
        const ToolResult result = RunTool(dir, {"probe", dir.Write("r.krv", testing::BuildRevisionFile(spec))});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(Contains(result.out, std::string("version limit  ") + expected)) << result.out;
    }
}

TEST(ProbeTest, RefusedFilesGetOneLineAndExitCodeOne) {
    testing::TempDir dir;
    testing::RevisionSpec wrongMagic;
    wrongMagic.magic = "KRVY";
    testing::RevisionSpec tooManyTables;
    // Announces four tables while the spec holds no records.
    tooManyTables.tableCount = 4;
    testing::RevisionRecord patched;
    patched.tag = "CFF ";
    patched.hasPatch = true;
    patched.inserts = {{0, {1, 2, 3, 4}}};
    // 28 is the 12-byte offset table plus one 16-byte directory entry; with the 4 bytes of table
    // data the new font comes to 32, the length set below.
    patched.newOffset = 28;
    patched.newLength = 4;
    testing::RevisionSpec withPatch;
    withPatch.newFontLength = 32;
    withPatch.records = {patched};
    Bytes cutPatch = testing::BuildRevisionFile(withPatch);
    // One byte less is enough to leave the patch incomplete while the header and the record are
    // still whole.
    cutPatch.pop_back();
    testing::RevisionSpec longTail;
    // The tail is 64 KiB and 4 bytes, one 32-bit word over the limit.
    longTail.newFontLength = 12 + 64 * 1024 + 4;
    struct Case {
        const char* what;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"wrong magic", dir.Write("magic.krv", testing::BuildRevisionFile(wrongMagic)),
         "not a revision file (it does not start with \"KRVX\")"},
        {"short file", dir.Write("short.krv", Bytes{'K', 'R', 'V', 'X', 0}),
         "not a revision file (shorter than the 53-byte header)"},
        {"records past the end", dir.Write("records.krv", testing::BuildRevisionFile(tooManyTables)),
         "its table records run past the end of the file"},
        {"patch past the end", dir.Write("patch.krv", cutPatch), "a patch block runs past the end of the file"},
        {"more than 64 KiB after the last table", dir.Write("tail.krv", testing::BuildRevisionFile(longTail)),
         "the revised font goes on for more than 64 KiB after its last table"},
        {"missing file", dir.Join("absent.krv"), testing::MissingFileText()},
    };
    for (const Case& c : cases) {
        const ToolResult result = RunTool(dir, {"probe", c.path});
        EXPECT_EQ(result.exitCode, 1) << c.what;
        EXPECT_TRUE(result.out.empty()) << c.what;
        EXPECT_EQ(Lines(result.err), 1u) << c.what << ": " << result.err;
        EXPECT_TRUE(Contains(result.err, "kanafix-tool: probe: '" + c.path + "': " + c.message))
            << c.what << ": " << result.err;
    }
}

}  // namespace
}  // namespace kanafix::tool
