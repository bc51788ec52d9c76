// `kanafix-tool revise` when a folder cannot be read: each I/O error (made
// by the test platform, on a listing that cannot start or that breaks off
// half way) is told as what it is, with the system's reason, in the
// messages and in the JSON result, and gives its own exit code: a searched
// folder 20 (never "nothing to do"), a host folder its own message.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalog/catalog_fixture.h"
#include "revise/engine_fixture.h"
#include "support/temp_dir.h"
#include "tool/commands/commands.h"
#include "tool/tool_runner.h"

namespace kanafix::testing {
namespace {

// Real files, a faked machine (administrator, no machine-wide run lock),
// and listings that fail where a test says.
class FaultyPlatform : public WatchingPlatform, public FakeProcess {};

TEST(ReadErrors, EachFolderThatCannotBeReadIsToldAsWhatItIs) {
    struct Case {
        const char* what;
        std::function<void(FaultyPlatform&, const std::string& host, const std::string& fonts)> fault;
        int exitCode;
        std::string message;     // the error line and the JSON result's message; HOST and FONTS stand for the folders
        std::string notRead;     // the JSON notRead kind ("" for none)
        bool rootsFontRevised;
    };
    const std::vector<Case> cases = {
        {"a searched folder cannot be listed, and no font is found",
         [](FaultyPlatform& p, const std::string&, const std::string& fonts) { p.unlistable.insert(fonts); },
         20, "did not search the folder 'FONTS': Input/output error", "folder", false},
        {"a searched folder's listing breaks off",
         [](FaultyPlatform& p, const std::string&, const std::string& fonts) { p.failingListings.insert(fonts + "b" + fonts.back()); },
         20, "did not search the folder 'FONTSbSEP': Input/output error", "folder", true},
        {"the host folder cannot be listed",
         [](FaultyPlatform& p, const std::string& host, const std::string&) { p.unlistable.insert(host); }, 13,
         "cannot read the host folder 'HOST': Input/output error", "", false},
        {"the host folder's listing breaks off",
         [](FaultyPlatform& p, const std::string& host, const std::string&) { p.failingListings.insert(host); }, 20,
         "cannot read the host folder 'HOST': Input/output error", "host-folder", true},
    };
    const FontPair pair = StandardPair();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir temp;
        const std::string host = temp.MakeFolder("host");
        temp.Write("host/N-QRZabc.bin", pair.revision);
        temp.Write("host/N-QRZdef.bin", pair.revision);
        const std::string fonts = temp.MakeFolder("fonts");
        temp.Write("fonts/a/N-QRZabc.otf", pair.installed);  // a user's font
        temp.Write("fonts/b/other.txt", std::string("not a font"));
        temp.Write("fonts/b/more.txt", std::string("not a font"));
        const std::string rootsFont = temp.Write("fonts/c/N-QRZdef.otf", pair.installed);

        FaultyPlatform platform;
        platform.administrator = true;
        c.fault(platform, host, fonts);
        CapturedConsole captured;
        tool::ExitCode exitCode = tool::ExitCode::Success;
        {
            ScopedFake scoped(platform);
            exitCode = tool::RunTool({"revise", "--yes", "--json", "--host", host, fonts}, captured.console);
        }
        catalog::RevisionCatalog::Release();

        std::string message = c.message;
        // The folder's separator is the system's: the one the fonts folder ends with.
        for (const auto& [mark, folder] : {std::pair<std::string, std::string>{"HOST", host},
                                           {"FONTS", fonts},
                                           {"SEP", std::string(1, fonts.back())}}) {
            if (const size_t at = message.find(mark); at != std::string::npos) {
                message.replace(at, mark.size(), folder);
            }
        }
        const std::string err = captured.err.str();
        EXPECT_EQ(exitCode, c.exitCode) << err;
        EXPECT_TRUE(Contains(err, "kanafix-tool: revise: " + message + "\n")) << err;
        EXPECT_FALSE(Contains(err, "no revision file")) << err;
        EXPECT_FALSE(Contains(err, "has no signed manifest") && c.exitCode == 13) << err;
        EXPECT_TRUE(JsonHolds(temp, captured.out.str(),
                              "d['result']['message'] == \"" + message + "\" and [n['kind'] for n in d['notRead']] == " +
                                  (c.notRead.empty() ? std::string("[]") : "['" + c.notRead + "']")))
            << captured.out.str();
        EXPECT_EQ(ReadFileBytes(rootsFont) == pair.expected, c.rootsFontRevised);
    }
}

}  // namespace
}  // namespace kanafix::testing
