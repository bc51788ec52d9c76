// A command whose standard output or error cannot be written (a full disk,
// here /dev/full) ends with code 25 and says so on standard error, instead
// of ending as if its output had been delivered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "revise/engine_fixture.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"
#include "tool/tool_runner.h"
#ifndef _WIN32
#include "tool/tool_process.h"
#endif

namespace kanafix::testing {
namespace {

#ifndef _WIN32

TEST(OutputError, CommandsWhoseOutputCannotBeWrittenEndWith25) {
    TempDir temp;
    const FontPair pair = StandardPair();
    const std::string host = temp.MakeFolder("host");
    const std::string fonts = temp.MakeFolder("fonts");
    temp.Write("host/N-QRZabc.bin", pair.revision);
    temp.Write("fonts/a/N-QRZabc.otf", pair.installed);
    const std::string state = temp.Join("machine-state");
    const std::vector<std::vector<std::string>> commands = {
        {"search", "--host", host, fonts},
        {"search", "--json", "--host", host, fonts},
        {"verify", "--json", host},
        {"--help"},
        {"--version"},
        {"help", "search"},
    };
    for (const auto& command : commands) {
        std::string shown;
        for (const std::string& word : command) {
            shown += word + " ";
        }
        SCOPED_TRACE(shown);
        // The command works when its output can be written.
        EXPECT_NE(RunToolProcess(command, temp.Join("ok.out"), temp.Join("ok.err"), state), 25);
        // Standard output on a full device.
        EXPECT_EQ(RunToolProcess(command, "/dev/full", temp.Join("full.err"), state), 25);
        const std::string said = FileText(temp.Join("full.err"));
        EXPECT_NE(said.find("kanafix-tool: the output could not be written\n"), std::string::npos) << said;
    }
    // Standard error on a full device (a search with an unusable root writes
    // only there): the code still says the output was not delivered.
    EXPECT_EQ(RunToolProcess({"search", "--host", host, temp.Join("missing")}, temp.Join("out"), "/dev/full", state),
              25);
}

#endif

}  // namespace
}  // namespace kanafix::testing
