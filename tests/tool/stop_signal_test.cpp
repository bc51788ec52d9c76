// Stops sent to the built kanafix-tool as a process: Ctrl-C, a stop
// (SIGTERM) and a hang-up (SIGHUP) each end the command with code 6 and a
// report of what is on disk, never silently.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#endif

#include <string>
#include <vector>

#include "revise/engine_fixture.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"
#include "tool/tool_runner.h"
#ifndef _WIN32
#include "tool/pseudo_terminal.h"
#include "tool/tool_process.h"
#endif

namespace kanafix::testing {
namespace {

#ifndef _WIN32

struct StopSignal {
    int number;
    const char* name;
};

constexpr StopSignal kStops[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Runs the tool with `signal` already sent to it: it arrives the moment the
// tool starts catching stops, before its search has ended.
ProgramResult RunWithStopPending(const TempDir& scratch, const std::vector<std::string>& args, int signal) {
    ProgramResult result;
    const std::string outPath = scratch.Join("stopped.out");
    const std::string errPath = scratch.Join("stopped.err");
    result.exitCode = RunToolProcess(args, outPath, errPath, scratch.Join("machine-state"), signal);
    result.out = FileText(outPath);
    result.err = FileText(errPath);
    return result;
}

class StopSignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        pair = StandardPair();
        host = temp.MakeFolder("host");
        fonts = temp.MakeFolder("fonts");
        temp.Write("host/N-QRZabc.bin", pair.revision);
        font = temp.Write("fonts/a/N-QRZabc.otf", pair.installed);
    }

    TempDir temp;
    FontPair pair;
    std::string host;
    std::string fonts;
    std::string font;
};

// A search stopped before it ended lists what it found so far, says the list
// is partial (on standard error, and as the JSON result's message) and ends
// with 6.
TEST_F(StopSignalTest, StoppedSearchSaysTheListIsPartial) {
    for (const StopSignal& stop : kStops) {
        for (const bool json : {false, true}) {
            SCOPED_TRACE(std::string(stop.name) + (json ? " --json" : ""));
            std::vector<std::string> args{"search", "--host", host};
            if (json) {
                args.push_back("--json");
            }
            args.push_back(fonts);
            const ProgramResult result = RunWithStopPending(temp, args, stop.number);
            EXPECT_EQ(result.exitCode, 6) << result.err;
            EXPECT_TRUE(Contains(result.err, "search: stopped before the search ended; the list is partial"))
                << result.err;
            if (json) {
                EXPECT_TRUE(JsonHolds(temp, result.out,
                                      "d['result']['exitCode'] == 6 and 'the list is partial' in d['result']['message']"))
                    << result.out;
            }
        }
    }
}

// A revision stopped while it searches changes nothing and says so.
TEST_F(StopSignalTest, StoppedRevisionDuringTheSearchChangesNothing) {
    for (const StopSignal& stop : kStops) {
        SCOPED_TRACE(stop.name);
        const ProgramResult result =
            RunWithStopPending(temp, {"revise", "--yes", "--host", host, fonts}, stop.number);
        EXPECT_EQ(result.exitCode, 6) << result.err;
        EXPECT_TRUE(Contains(result.err, "The font revision was stopped.")) << result.err;
        EXPECT_EQ(ReadFileBytes(font), pair.installed);
    }
}

// A stop while `revise` asks for confirmation on a terminal: the report names
// every found font as left as it was, the run ends with 6 (not as an
// unanswered question), and the font on disk is indeed unchanged.
TEST_F(StopSignalTest, StopAtTheConfirmationReportsEveryFontAsItWas) {
    for (const StopSignal& stop : kStops) {
        SCOPED_TRACE(stop.name);
        TerminalAnswer answer;
        answer.prompt = "[y/N] ";
        answer.signal = stop.number;
        const TerminalResult result =
            RunToolOnTerminal({"revise", "--host", host, fonts}, 200,
                              {{"KANAFIX_STATE_FOLDER", temp.Join("machine-state")}}, &answer);
        EXPECT_EQ(result.exitCode, 6) << result.screen;
        EXPECT_TRUE(Contains(result.screen, "left as it was: " + font)) << result.screen;
        EXPECT_TRUE(Contains(result.screen, "The font revision was stopped.")) << result.screen;
        EXPECT_FALSE(Contains(result.screen, "Nothing was changed.")) << result.screen;
        EXPECT_EQ(ReadFileBytes(font), pair.installed);
    }
}

#endif

}  // namespace
}  // namespace kanafix::testing
