// The revised font as an independent reader (fontTools) sees it: every
// checksum verifies and the record 13 strings are the installed font's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "engine_fixture.h"
#include "revise/font_reviser.h"

namespace kanafix::revise {
namespace {

using testing::Bytes;

// Used both for the existence test in SetUp and, unquoted, as the first word of the shell command,
// so it must stay free of spaces and shell characters.
constexpr char kPython[] = "/usr/bin/python3";
// Exit status of the checker that the tests turn into a skip, with the checker's output as the
// message, instead of a failure.
constexpr int kSkipped = 77;

// The environment variable wins over the compiled-in default, and an empty variable counts as
// unset. With neither, the result is empty and ScriptPath() starts at "/tests".
std::string SourceDir() {
    const char* source = std::getenv("KANAFIX_SOURCE_DIR");
    std::string root = source != nullptr && *source != '\0' ? source : "";
#ifdef KANAFIX_SOURCE_DIR_DEFAULT
    if (root.empty()) {
        root = KANAFIX_SOURCE_DIR_DEFAULT;
    }
#endif
    return root;
}

std::string ScriptPath() {
    return SourceDir() + "/tests/revise/check_revised_font.py";
}

// Runs the checker; its output goes into `output`. With `full` every table
// is decompiled too.
int RunChecker(const std::string& revised, const std::string& installed, std::string& output,
               bool full = false) {
    // The quotes keep a path with spaces in one argument. 2>&1 sends error output down the same
    // pipe, so a Python traceback shows up in the test's failure message.
    const std::string command = std::string(kPython) + " '" + ScriptPath() + "' '" + revised + "' '" +
                                installed + "'" + (full ? " --full" : "") + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[512];
    // Reads to the end of the output before closing the pipe. A line longer than 511 characters
    // arrives in pieces, which the appending joins again.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = ::pclose(pipe);
    // A checker ended by a signal has no exit status and gives -1, like a pipe that could not be
    // opened. That is none of 0, 1 and kSkipped, so every test here fails on it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FontToolsCheckTest : public testing::EngineTest {
protected:
    // The skip returns before the base set-up, yet TearDown still runs; `scoped` is then null,
    // which its reset() accepts.
    void SetUp() override {
        if (!std::filesystem::exists(kPython)) {
            GTEST_SKIP() << kPython << " is missing (scripts/install-deps.sh installs it)";
        }
        EngineTest::SetUp();
    }

    void ExpectAccepted(const Bytes& installed, const Bytes& revision) {
        // ReviseFont changes the file at fontPath itself, so the checker needs a separate copy of
        // the installed font to compare the strings with.
        const std::string installedCopy = dir.Write("installed-copy.otf", installed);
        Install(installed, revision);
        // Install() must come first: it sets fontPath and builds the catalogue that
        // TargetForPath() asks for the entry.
        ASSERT_EQ(FontReviser::ReviseFont(testing::TargetForPath(fontPath), {}).status, kStatusOk);
        std::string output;
        const int result = RunChecker(fontPath, installedCopy, output);
        if (result == kSkipped) {
            GTEST_SKIP() << output;
        }
        EXPECT_EQ(result, 0) << output;
    }
};

TEST_F(FontToolsCheckTest, RevisedFontVerifies) {
    ExpectAccepted(pair.installed, pair.revision);
}

// The revision gives the tables another directory order and another file
// order than the installed font, with the name and head tables growing.
TEST_F(FontToolsCheckTest, ReorderedAndGrownTablesVerify) {
    testing::SampleFontOptions options = testing::RevisedOptions("SN-77777");
    options.tags = {"name", "head", "post", "maxp", "hmtx", "hhea", "cmap", "OS/2", "CFF "};
    testing::FontSpec spec = testing::SampleFontSpec(options);
    // Nine indices for the nine tags above, in reverse; a tag added or removed there needs the
    // same change here.
    spec.fileOrder = {8, 7, 6, 5, 4, 3, 2, 1, 0};
    for (testing::Table& table : spec.tables) {
        if (table.tag == "name") {
            // The serial grows from 8 to 17 characters, and a Japanese (0x411) record 13 is added
            // that the standard records lack, so the name table cannot keep its old size.
            auto records = testing::StandardNameRecords("Torivane", "SN-77777-EXTENDED");
            records.push_back({3, 1, 0x411, 13, testing::Utf16BE("SN-JA")});
            table.bytes = testing::MakeNameTable(records);
        }
    }
    const Bytes vendorRevised = testing::BuildFont(spec);
    ExpectAccepted(pair.installed,
                   testing::BuildRevisionFile(testing::RevisionBetween(pair.installed, vendorRevised)));
}

// The bundled sample: real fonts whose every table fontTools decompiles.
TEST_F(FontToolsCheckTest, RevisedSampleFontsDecompileWhole) {
    const std::filesystem::path samples = std::filesystem::path(SourceDir()) / "samples";
    if (!std::filesystem::exists(samples / "installed")) {
        GTEST_SKIP() << "no sample fonts in " << samples;
    }
    int revised = 0;
    for (const auto& item : std::filesystem::directory_iterator(samples / "installed")) {
        const std::string face = item.path().stem().string();
        const Bytes installed = testing::ReadFileBytes(item.path().string());
        // Each sample is paired by stem: installed/X.otf needs host/X.krv.
        const Bytes revision = testing::ReadFileBytes((samples / "host" / (face + ".krv")).string());
        ASSERT_FALSE(revision.empty()) << face;
        fontPath = dir.Write("fonts/" + face + ".otf", installed);
        dir.Write("host/" + face + ".krv", revision);
        catalog::RevisionCatalog::InstanceForHost(dir.Join("host"));
        ASSERT_EQ(FontReviser::ReviseFont(testing::TargetForPath(fontPath), {}).status, kStatusOk) << face;
        std::string output;
        // The sample itself serves as the installed font, since only its copy in the temporary
        // folder was revised.
        const int result = RunChecker(fontPath, item.path().string(), output, true);
        if (result == kSkipped) {
            GTEST_SKIP() << output;
        }
        EXPECT_EQ(result, 0) << face << "\n" << output;
        ++revised;
    }
    // Without this an empty sample folder would pass with nothing checked.
    EXPECT_GT(revised, 0);
}

// The checker itself must catch a damaged font.
TEST_F(FontToolsCheckTest, CheckerRejectsABrokenChecksum) {
    Bytes damaged = pair.expected;
    // XOR with 0xFF changes the byte whatever its value, while the checksum in the directory stays
    // as it was.
    damaged[testing::ReadDirectory(damaged)[0].offset] ^= 0xFF;  // first table's first byte
    const std::string damagedPath = dir.Write("damaged.otf", damaged);
    const std::string installedPath = dir.Write("installed.otf", pair.installed);
    std::string output;
    const int result = RunChecker(damagedPath, installedPath, output);
    if (result == kSkipped) {
        GTEST_SKIP() << output;
    }
    // Exactly 1, not just any failure: a checker that could not be started (-1, or 127 from the
    // shell) must not pass for one that found the damage.
    EXPECT_EQ(result, 1) << output;
}

}  // namespace
}  // namespace kanafix::revise
