// What a run's JSON result says: the message is the cause of the exit code,
// the notices a test build gives about its host folder are listed apart and
// never become the message, a dry run counts what it would revise apart from
// what it revised, and a run with nothing left to revise is a quiet success.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/samples_folder.h"
#include "support/temp_dir.h"
#include "tool/tool_runner.h"

namespace kanafix::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kUnsignedNotice[] = "has no signed manifest: its revision files are not verified";

// The sample's revision files without their manifest (a folder a test build
// takes, with its notice), the installed sample fonts, and an empty folder.
struct UnsignedSample {
    UnsignedSample() {
        fs::create_directories(host);
        fs::create_directories(fonts);
        fs::create_directories(empty);
        for (const auto& entry : fs::directory_iterator(SamplesFolder() + "host")) {
            if (entry.path().extension() == ".krv") {
                fs::copy_file(entry.path(), host / entry.path().filename());
            }
        }
        for (const auto& entry : fs::directory_iterator(SamplesFolder() + "installed")) {
            if (entry.path().extension() == ".otf") {
                fs::copy_file(entry.path(), fonts / entry.path().filename());
            }
        }
    }
    TempDir dir;
    fs::path host = fs::path(dir.Join("host"));
    fs::path fonts = fs::path(dir.Join("fonts"));
    fs::path empty = fs::path(dir.Join("empty"));
};

TEST(ResultMessage, IsTheCauseAndNoticesAreListedApart) {
    UnsignedSample sample;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string json;  // holds of the report, besides the notice checks
    };
    const std::string host = sample.host.string();
    const std::string fonts = sample.fonts.string();
    const std::string empty = sample.empty.string();
    const Case cases[] = {
        {"no revision file", {"revise", "--json", "--yes", "--host", empty, fonts}, 13,
         "d['result']['message'].startswith('no revision file')"},
        {"not confirmed", {"revise", "--json", "--host", host, fonts}, 15,
         "d['result']['message'] == 'not confirmed' and d['result']['found'] == 2"},
        {"a dry run", {"revise", "--json", "--dry-run", "--host", host, fonts}, 0,
         "d['result']['message'] is None and d['result']['revised'] == 0 and d['result']['wouldRevise'] == 2"},
        {"nothing left to revise", {"revise", "--json", "--yes", "--host", host, empty}, 0,
         "d['result']['message'] is None and d['result']['found'] == 0 and d['result']['wouldRevise'] is None"},
        {"a search", {"search", "--json", "--host", host, fonts}, 0,
         "d['result']['message'] is None and d['result']['wouldRevise'] is None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolResult result = RunTool(sample.dir, c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_TRUE(JsonHolds(sample.dir, result.out,
                              c.json + " and len(d['notices']) == 1 and '" + kUnsignedNotice +
                                  "' in d['notices'][0] and '" + kUnsignedNotice +
                                  "' not in (d['result']['message'] or '')"))
            << result.out;
    }
}

// Once nothing is left to revise, a run is a success that, with -q, says
// nothing but the host folder's notice (which a test build always gives).
TEST(ResultMessage, NothingLeftToReviseIsAQuietSuccess) {
    UnsignedSample sample;
    const std::string host = sample.host.string();
    const std::string empty = sample.empty.string();
    const ToolResult loud = RunTool(sample.dir, {"revise", "--yes", "--host", host, empty});
    EXPECT_EQ(loud.exitCode, 0) << loud.err;
    EXPECT_TRUE(Contains(loud.err, "Nothing left to do")) << loud.err;

    const ToolResult quiet = RunTool(sample.dir, {"revise", "--yes", "-q", "--host", host, empty});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    std::string err = quiet.err;
    const size_t notice = err.find(kUnsignedNotice);
    ASSERT_NE(notice, std::string::npos) << err;
    err.erase(0, err.find('\n', notice) + 1);
    EXPECT_EQ(err, "") << quiet.err;
}

}  // namespace
}  // namespace kanafix::testing
