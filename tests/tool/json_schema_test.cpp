// The JSON contract of kanafix-tool: every command's --json output, on
// success and on failure, holds the documented schema (checked by the
// schema checker the tests carry), names that are not UTF-8 come back byte
// for byte.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "revise/engine_fixture.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"
#include "tool/commands/commands.h"
#include "tool/display_width.h"
#include "tool/report/json_report.h"
#include "tool/text_format.h"
#include "tool/tool_runner.h"

namespace kanafix::testing {
namespace {

// On Windows the one caller, SchemaProblem, is compiled out; the attribute keeps the unused helper
// from raising a warning there.
[[maybe_unused]] std::string SourceFile(const std::string& path) {
    return std::string(KANAFIX_SOURCE_DIR) + "/" + path;
}

#ifndef _WIN32
// "" when `json` holds the schema, else the checker's account of why not.
// (The checker is a Python script: the Linux run checks the schema.)
std::string SchemaProblem(const TempDir& scratch, const std::string& json) {
    // The checker takes paths, not text, so the document goes through a file. The names in
    // `scratch` are fixed, so two checks must not share one folder at the same time.
    const std::string file = scratch.Write("checked.json", json);
    const ProgramResult result =
        RunProgram("/usr/bin/python3",
                   {SourceFile("tests/tool/check_json_schema.py"), SourceFile("data/kanafix-tool.schema.json"), file},
                   {}, scratch.Join("schema.out"), scratch.Join("schema.err"));
    // The prefix keeps the result from being empty on a nonzero exit, even if the checker printed
    // nothing, so comparing with "" is enough to tell pass from fail.
    return result.exitCode == 0 ? "" : "schema: " + result.out + result.err;
}
#endif

// The exact bytes a JSON string's text stands for, by the documented rule.
std::string DecodedName(const std::string& decoded) {
    // One pass from left to right, so decoded bytes are never read again: the text
    // looks\x5Cx41like gives a backslash for \x5C, then copies x41like as it stands, and does not
    // end up with an A.
    std::string bytes;
    for (size_t i = 0; i < decoded.size(); ++i) {
        // The length test comes before the digits are read, so an escape cut off at the end of the
        // text is copied as plain characters.
        if (decoded.compare(i, 2, "\\x") == 0 && i + 3 < decoded.size() && isxdigit(decoded[i + 2]) &&
            isxdigit(decoded[i + 3])) {
            bytes += static_cast<char>(std::stoi(decoded.substr(i + 2, 2), nullptr, 16));
            // Three here and one from the loop pass the four characters of the escape: in \xE9t
            // the next turn starts at the t.
            i += 3;
        } else {
            bytes += decoded[i];
        }
    }
    return bytes;
}

// GoogleTest builds a new fixture for each test, so one test may move or revise the font without
// the others seeing it.
class JsonSchemaTest : public ::testing::Test {
protected:
    void SetUp() override {
        pair = StandardPair();
        host = temp.MakeFolder("host");
        font = temp.Write("fonts/N-QRZabc.otf", pair.installed);
        revision = temp.Write("host/N-QRZabc.bin", pair.revision);
        vendor = temp.Write("vendor/N-QRZabc.otf", pair.vendorRevised);
        // The font with its font-wide checksum off by one.
        Bytes broken = pair.installed;
        // Only the stored field changes, not the tables it sums up, so the file stays a readable
        // font and inspect reports checksum-mismatch instead of unusable.
        for (const DirectoryEntry& entry : ReadDirectory(broken)) {
            if (entry.tag == "head") {
                // In the head table checkSumAdjustment comes after the version and fontRevision,
                // four bytes each, hence offset 8.
                SetU32(broken, entry.offset + 8, GetU32(broken, entry.offset + 8) + 1);
            }
        }
        // A folder of its own keeps this font out of searches of `fonts`, which expect the intact
        // one as the first entry.
        brokenFont = temp.Write("broken/N-QRZabc.otf", broken);
    }

    FontPair pair;
    // The input files live here. What the commands write with -o, the captured output and the
    // checker's scratch files go to `output`, outside the folders being searched.
    TempDir temp;
    TempDir output;
    std::string host;
    std::string font;
    std::string revision;
    std::string vendor;
    std::string brokenFont;
};

// Every command, as it ends well and as it fails, prints one document that
// holds the schema, and its result carries the exit code.
TEST_F(JsonSchemaTest, EveryCommandsOutputHoldsTheSchema) {
#ifdef _WIN32
    GTEST_SKIP() << "the schema checker is a Python script; the Linux run checks the same code";
#else
    const std::string fonts = temp.Join("fonts");
    const std::string backups = temp.Join("backups");
    // Serves in three roles below: a host folder without revision files (13), a font folder with
    // nothing to revise (0) and a backup folder without copies (2).
    const std::string empty = temp.MakeFolder("empty");
    struct Case {
        std::vector<std::string> args;
        // Compared twice: with the code the process ends with and with result.exitCode in its
        // document.
        int exitCode;
        // The row's own claim. "True" adds nothing to the checks of schema, command and exit code
        // that every row gets.
        const char* holds;  // a Python expression over the document `d`
    };
    // The sample's signed host folder, and a copy of it with one listed
    // file changed and the other renamed (so it is listed but missing, and
    // an unlisted file is there).
    const std::string signedHost = std::string(KANAFIX_SOURCE_DIR) + "/samples/host";
    const std::string changedHost = temp.MakeFolder("changed-host");
    std::vector<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(signedHost)) {
        // The sample folder itself is never modified. copy_file throws on a subfolder, so
        // samples/host has to stay flat.
        std::filesystem::copy_file(entry.path(), std::filesystem::path(changedHost) / entry.path().filename());
        // rfind with position 0 is a test for the prefix; it picks the revision files and passes
        // over whatever else the folder holds, which is copied all the same.
        if (entry.path().filename().string().rfind("N-QRZ", 0) == 0) {
            listed.push_back(entry.path().filename().string());
        }
    }
    // A directory is listed in no fixed order; sorting settles which file is changed and which is
    // renamed.
    std::sort(listed.begin(), listed.end());
    // Both elements are indexed below, so another count has to end the test here.
    ASSERT_EQ(listed.size(), 2u);
    {
        // One zero byte appended is enough to differ from what was signed. The inner block closes
        // the stream, so the byte is on the disk before verify reads the file.
        std::ofstream changed(std::filesystem::path(changedHost) / listed[0], std::ios::binary | std::ios::app);
        changed << '\0';
    }
    // The extension is kept, so the file still looks like a revision file. The two sample files
    // thereby give three entries in the last row below: one missing and two not-as-signed.
    std::filesystem::rename(std::filesystem::path(changedHost) / listed[1],
                            std::filesystem::path(changedHost) / ("N-QRZRenamed" + std::filesystem::path(listed[1]).extension().string()));
    // The rows run in this order and some need what earlier ones left behind. The dry run of
    // revise comes before the real one, while there is still something to revise. The real one
    // fills `backups`, which restore -n lists (one run, so one copy) and restore -y puts back, so
    // build then starts from the installed font again. Without root the real run ends with 12, and
    // both restore rows on `backups` expect 64.
    const Case cases[] = {
        {{"inspect", font}, 0, "d['fonts'][0]['status'] == 'inspected' and d['inspect']['checkSumAdjustment']['matches']"},
        {{"inspect", brokenFont}, 3, "d['fonts'][0]['status'] == 'checksum-mismatch' and not d['inspect']['checkSumAdjustment']['matches']"},
        {{"inspect", temp.Join("none.otf")}, 1, "d['fonts'][0]['status'] == 'unusable' and d['inspect'] is None"},
        {{"inspect"}, 64, "d['fonts'] == []"},
        {{"probe", revision}, 0, "d['revisionFiles'][0]['status'] == 'readable' and d['revisionFiles'][0]['versionLimit'] is not None"},
        {{"probe", font}, 1, "d['revisionFiles'][0]['status'] == 'unreadable'"},
        {{"apply", font, revision, "-o", output.Join("revised.otf")}, 0, "d['fonts'][0]['status'] == 'revised' and d['fonts'][0]['code'] == 0"},
        {{"apply", font, font, "-o", output.Join("bad.otf")}, 7, "d['fonts'][0]['code'] == 7 and d['revisionFiles'][0]['status'] == 'unreadable'"},
        {{"apply", font, revision, "-o", "-"}, 64, "True"},
        {{"search", "--host", host, fonts}, 0, "d['fonts'][0]['status'] == 'found' and d['fonts'][0]['fontRevision'] is not None"},
        {{"search", "--host", empty, fonts}, 13, "d['fonts'] == []"},
        {{"search", "--host", temp.Join("no-host"), fonts}, 64, "True"},
        {{"revise", "-n", "--host", host, fonts}, 0, "d['dryRun'] and d['fonts'][0]['status'] == 'would-revise'"},
        {{"revise", "-n", "--host", empty, fonts}, 13, "d['dryRun'] and d['result']['found'] is None"},
        {{"revise", "-n", "--host", host, empty}, 0, "d['result']['found'] == 0"},
        {{"revise", "-y", "--backup", backups, "--host", host, fonts}, ::geteuid() == 0 ? 0 : 12, "True"},
        {{"restore", "-n", backups}, ::geteuid() == 0 ? 0 : 64,
         ::geteuid() == 0 ? "d['dryRun'] and d['fonts'][0]['status'] == 'would-restore' and "
                            "d['fonts'][0]['keptCopy']['copies'] == 1 and d['fonts'][0]['keptCopy']['run'] and "
                            "d['result']['restored'] == 0"
                          : "True"},
        {{"restore", "-y", backups}, ::geteuid() == 0 ? 0 : 64,
         ::geteuid() == 0 ? "d['dryRun'] is False and d['fonts'][0]['status'] == 'restored'" : "True"},
        {{"restore", "-y", empty}, 2, "d['fonts'] == []"},
        {{"build", "-o", output.Join("N-QRZabc.bin"), font, vendor}, 0, "d['revisionFiles'][0]['status'] == 'built'"},
        {{"build", "-o", output.Join("N-QRZbad.bin"), font, temp.Join("none.otf")}, 1, "d['revisionFiles'] == []"},
        {{"verify", "--host", host}, 22, "'no manifest' in d['result']['message']"},
        {{"verify", "--host", signedHost}, 0,
         // The sample is signed with the public test key: never called verified.
         "not d['verified'] and d['testKey'] and d['signer']['keyFile'] == 'sample-public-key.pem' and "
         "len(d['revisionFiles']) == 2 and "
         "all(f['status'] == 'signed-with-test-key' and f['fontName'] for f in d['revisionFiles'])"},
        {{"verify", "--host", changedHost}, 23,
         "sorted(f['status'] for f in d['revisionFiles']) == ['missing', 'not-as-signed', 'not-as-signed'] and "
         "all(f['reason'] for f in d['revisionFiles'] if f['status'] != 'verified')"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The option goes right after the command name. For a row with the name alone, begin() + 1
        // is end(), which is a valid place to insert.
        args.insert(args.begin() + 1, "--json");
        const ToolResult result = RunTool(output, args);
        const std::string what = c.args[0] + " exiting " + std::to_string(c.exitCode);
        // These are EXPECTs, so a failing row does not keep the rest from running; but a failed
        // revise can also show up as failures in the restore rows.
        EXPECT_EQ(result.exitCode, c.exitCode) << what << "\n" << result.err;
        EXPECT_EQ(SchemaProblem(output, result.out), "") << what << "\n" << result.out;
        // For the first row this asks: d['command'] == 'inspect' and d['result']['exitCode'] == 0
        // and (...). The parentheses keep the row's claim a single operand, even if it were to
        // contain an `or`.
        EXPECT_TRUE(JsonHolds(output, result.out,
                              "d['command'] == '" + c.args[0] + "' and d['result']['exitCode'] == " +
                                  std::to_string(c.exitCode) + " and (" + c.holds + ")"))
            << what << "\n" << result.out;
    }
#endif
}

// The checker itself refuses what the schema forbids: a missing key, a key
// of another shape, and a failure without its message.
TEST_F(JsonSchemaTest, TheCheckerRefusesWhatTheSchemaForbids) {
#ifdef _WIN32
    GTEST_SKIP() << "the schema checker is a Python script";
#else
    const ToolResult good = RunTool(output, {"probe", "--json", revision});
    // The untouched document has to pass first; otherwise a checker that cannot run at all would
    // look like one that refuses every break below.
    ASSERT_EQ(SchemaProblem(output, good.out), "") << good.out;
    // Each pair is a text in the good document and its replacement. The texts follow the report's
    // exact spacing and line breaks, so a change of layout there means a change here.
    const std::pair<std::string, std::string> breaks[] = {
        {"\"dryRun\": null,\n", ""},
        {"\"versionLimit\": \"", "\"versionLimit\": {\"value\": \""},
        {"\"exitCode\": 0, \"message\": null", "\"exitCode\": 1, \"message\": null"},
        {"\"schemaVersion\": " + std::to_string(tool::kJsonSchemaVersion),
         "\"schemaVersion\": " + std::to_string(tool::kJsonSchemaVersion + 1)},
        {"\"notices\": []", "\"notices\": [\"\"]"},
        {"\"wouldRevise\": null, ", ""},
        {"\"inspect\": null", "\"inspect\": null, \"extra\": 1"},
    };
    for (const auto& [from, to] : breaks) {
        std::string broken = good.out;
        const size_t at = broken.find(from);
        // Without a match there is nothing to break, and replace would throw on npos.
        ASSERT_NE(at, std::string::npos) << from;
        broken.replace(at, from.size(), to);
        // Only the versionLimit pair opens an object. The next quote after the replacement closes
        // the value, and the brace goes behind it: "versionLimit": "X" becomes "versionLimit":
        // {"value": "X"}. The text stays well-formed JSON, so it is the shape that gets refused
        // and not the syntax.
        if (to.find('{') != std::string::npos) {
            broken.insert(broken.find('"', at + to.size()) + 1, "}");
        }
        EXPECT_NE(SchemaProblem(output, broken), "") << broken;
    }
#endif
}

// Names on the disk need not be UTF-8: every byte that is not, and a
// backslash that would read as an escape, is written \xNN, so the exact
// name comes back.
TEST(JsonNames, BytesThatAreNotUtf8ComeBackExactly) {
    struct Case {
        std::string name;
        std::string json;
    };
    // Two layers of escaping meet here: "\\\\xE9" in C++ is \\xE9 in the JSON text, which a parser
    // reads as \xE9. A sequence cut short is escaped byte by byte, as in \xE3 and \x81. A
    // backslash becomes \x5C only where two hex digits after an x would make it look like an
    // escape; in back\slash it is an ordinary JSON backslash.
    const Case cases[] = {
        {"plain \xE3\x81\x82", "\"plain \xE3\x81\x82\""},
        {"latin1 \xE9t\xE9", "\"latin1 \\\\xE9t\\\\xE9\""},
        {"cut \xE3\x81", "\"cut \\\\xE3\\\\x81\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"looks\\x41like", "\"looks\\\\x5Cx41like\""},
        {"quote\" tab\t", "\"quote\\\" tab\\t\""},
    };
    for (const Case& c : cases) {
        const std::string json = tool::JsonString(c.name);
        EXPECT_EQ(json, c.json) << c.name;
        // What a JSON parser makes of the literal, then the documented rule.
        std::string decoded;
        // Starting at 1 and stopping one short leaves out the enclosing quotes.
        for (size_t i = 1; i + 1 < json.size(); ++i) {
            if (json[i] == '\\') {
                const char next = json[++i];
                decoded += next == 't' ? '\t' : next == 'n' ? '\n' : next;
            } else {
                decoded += json[i];
            }
        }
        EXPECT_EQ(DecodedName(decoded), c.name) << json;
    }
}

TEST_F(JsonSchemaTest, SearchKeepsAFolderNameThatIsNotUtf8) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are UTF-16";
#else
    // The name has both kinds of trouble at once: a byte that is not UTF-8, and a real backslash
    // followed by x41 that must not come back as an A.
    const std::string odd = temp.Join("fonts/caf\xE9\\x41");
    std::filesystem::create_directories(odd);
    // Moved, not copied, so the search finds a single font and fonts[0] in the script below is
    // that one.
    std::filesystem::rename(font, odd + "/N-QRZabc.otf");
    const ToolResult result = RunTool(output, {"search", "--json", "--host", host, temp.Join("fonts")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The documented rule, as a script would apply it.
    const std::string script = output.Write("decode.py",
                                            std::string("import json, re, sys\n"
                                                        "text = json.load(open(sys.argv[1], encoding='utf-8'))['fonts'][0]['path']\n"
                                                        "name, i = b'', 0\n"
                                                        "while i < len(text):\n"
                                                        "    if re.match(r'\\\\x[0-9A-F]{2}', text[i:i + 4]):\n"
                                                        "        name, i = name + bytes([int(text[i + 2:i + 4], 16)]), i + 4\n"
                                                        "    else:\n"
                                                        "        name, i = name + text[i].encode('utf-8'), i + 1\n"
                                                        "sys.stdout.buffer.write(name)\n"));
    const std::string json = output.Write("search.json", result.out);
    const ProgramResult decoded =
        RunProgram("/usr/bin/python3", {script, json}, {}, output.Join("decoded"), output.Join("decode.err"));
    EXPECT_EQ(decoded.out, odd + "/N-QRZabc.otf") << decoded.err << result.out;
#endif
}

// Every line of every help, in both languages, fits in 80 columns.
TEST(HelpText, FitsEightyColumns) {
    std::vector<std::vector<std::string>> commands = {{"--help"}};
    // Taken from the command table, so a command added there is checked without a change here.
    for (const tool::CommandSpec& command : tool::Commands()) {
        commands.push_back({command.name, "--help"});
    }
    for (const tool::Language language : {tool::Language::English, tool::Language::Japanese}) {
        for (const std::vector<std::string>& args : commands) {
            // A new console for each run, so the lines read below belong to this help alone.
            CapturedConsole captured;
            captured.console.language = language;
            ASSERT_EQ(tool::RunTool(args, captured.console), 0);
            std::istringstream lines(captured.out.str());
            for (std::string line; std::getline(lines, line);) {
                // Columns are counted, not bytes: a kana or kanji takes three bytes in UTF-8 but
                // two columns. A line of exactly 80 passes.
                EXPECT_LE(tool::DisplayWidth(line), 80) << args[0] << ": " << line;
            }
        }
    }
}

}  // namespace
}  // namespace kanafix::testing
