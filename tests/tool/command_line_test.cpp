// The command line of kanafix-tool as a whole: help, version, the one
// argument parser's conventions, the one exit code for wrong arguments, and
// the language chosen by the locale variables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tool/arguments.h"
#include "tool/commands.h"
#include "tool/tool_runner.h"

namespace kanafix::testing {
namespace {

TEST(CommandLine, HelpGoesToStandardOutputWithEveryOptionAndAnExample) {
    TempDir dir;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"help"}}) {
        const ToolResult result = RunTool(dir, args);
        EXPECT_EQ(result.exitCode, 0) << args[0];
        EXPECT_TRUE(result.err.empty()) << result.err;
        for (const tool::CommandSpec& command : tool::Commands()) {
            EXPECT_TRUE(Contains(result.out, std::string("  ") + command.name + " ")) << command.name;
        }
    }
    for (const tool::CommandSpec& command : tool::Commands()) {
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {command.name, "--help"}, {command.name, "-h"}, {"help", command.name}}) {
            const ToolResult result = RunTool(dir, args);
            EXPECT_EQ(result.exitCode, 0) << args[0] << " " << args[1];
            EXPECT_TRUE(result.err.empty()) << result.err;
            EXPECT_TRUE(result.out.starts_with(std::string("Usage: kanafix-tool ") + command.name))
                << result.out;
            EXPECT_TRUE(Contains(result.out, command.summaryEnglish));
            for (const tool::OptionSpec& option : command.options) {
                EXPECT_TRUE(Contains(result.out, std::string("--") + option.longName)) << option.longName;
            }
            EXPECT_TRUE(Contains(result.out, std::string("Example:\n  ") + command.example));
        }
    }
}

TEST(CommandLine, VersionIsTheProjectVersion) {
    TempDir dir;
    const ToolResult result = RunTool(dir, {"--version"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, std::string("kanafix-tool (Kanafix) ") + KANAFIX_PROJECT_VERSION + "\n");
}

TEST(CommandLine, WrongArgumentsExitWith64InEveryCommand) {
    TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"help", "frobnicate"},
        {"inspect", "--nope", "font.otf"},
        {"inspect"},
        {"probe", "a", "b"},
        {"apply", "font.otf", "revision.bin"},
        {"apply", "font.otf", "revision.bin", "-o"},
        {"search", "--host"},
        {"search", "--host=" + dir.folder(), "--json=yes"},
        {"search", "--host=" + dir.folder(), dir.Join("no-such-root")},
        {"revise", "--bogus"},
        {"revise", "-x"},
        {"revise", "--backup"},
        {"build", "old.otf"},
        {"build", "old.otf", "new.otf", "-o", "out.bin", "--limit", "two"},
        {"restore"},
        {"restore", dir.Join("no-such-backup")},
    };
    for (const std::vector<std::string>& args : cases) {
        const ToolResult result = RunTool(dir, args);
        const std::string shown = args.empty() ? "(none)" : args[0] + " " + (args.size() > 1 ? args[1] : "");
        EXPECT_EQ(result.exitCode, 64) << shown << "\n" << result.err;
        EXPECT_TRUE(Contains(result.err, "--help")) << shown << "\n" << result.err;
    }
}

TEST(CommandLine, ParserFollowsTheGetoptLongConventions) {
    const std::vector<tool::OptionSpec> options = {
        {"host", 0, "DIR", "", ""},
        {"dry-run", 'n', nullptr, "", ""},
        {"yes", 'y', nullptr, "", ""},
        {"quiet", 'q', nullptr, "", ""},
        {"output", 'o', "OUT", "", ""},
        {"help", 'h', nullptr, "", ""},
    };
    CapturedConsole captured;
    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> values;
        std::vector<std::string> operands;
    };
    const Case cases[] = {
        {{"--host=/h", "root"}, {{"host", "/h"}}, {"root"}},
        {{"root", "--host", "/h"}, {{"host", "/h"}}, {"root"}},
        {{"--host="}, {{"host", ""}}, {}},
        {{"--dry", "-yq"}, {{"dry-run", ""}, {"yes", ""}, {"quiet", ""}}, {}},
        {{"-oOUT", "a"}, {{"output", "OUT"}}, {"a"}},
        {{"-no", "OUT"}, {{"dry-run", ""}, {"output", "OUT"}}, {}},
        {{"--", "--host", "-y", "-"}, {}, {"--host", "-y", "-"}},
        {{"-"}, {}, {"-"}},
    };
    for (const Case& c : cases) {
        tool::ParsedArguments parsed;
        std::string problem;
        ASSERT_TRUE(tool::ParseArguments(c.args, options, captured.console, parsed, problem)) << problem;
        EXPECT_EQ(parsed.values.size(), c.values.size()) << c.args[0];
        for (const auto& [name, value] : c.values) {
            EXPECT_EQ(parsed.Value(name), value) << c.args[0] << " " << name;
        }
        EXPECT_EQ(parsed.operands, c.operands) << c.args[0];
    }

    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--h"}, "ambiguous option '--h'"},
        {{"--frob"}, "unknown option '--frob'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--host"}, "option --host needs a value: DIR"},
        {{"-o"}, "option -o needs a value: OUT"},
        {{"--yes=no"}, "option --yes takes no value"},
    };
    for (const auto& [args, message] : refused) {
        tool::ParsedArguments parsed;
        std::string problem;
        EXPECT_FALSE(tool::ParseArguments(args, options, captured.console, parsed, problem)) << args[0];
        EXPECT_EQ(problem, message);
    }
}

// The first non-empty of LC_ALL, LC_MESSAGES and LANG decides, as in the C
// library; Japanese for "ja...", English for anything else.
TEST(CommandLine, LocaleVariablesChooseTheLanguage) {
    TempDir dir;
    struct Case {
        std::vector<std::pair<std::string, std::string>> environment;
        bool japanese;
    };
    const Case cases[] = {
        {{{"LANG", "C"}}, false},
        {{{"LANG", "ja_JP.UTF-8"}}, true},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, true},
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "C"}}, false},
        {{{"LANG", "C"}, {"LC_ALL", "ja"}}, true},
    };
    for (const Case& c : cases) {
        const ToolResult help = RunTool(dir, {"revise", "--help"}, c.environment);
        EXPECT_EQ(help.out.starts_with("使い方: kanafix-tool revise"), c.japanese) << help.out;
        EXPECT_EQ(help.out.starts_with("Usage: kanafix-tool revise"), !c.japanese) << help.out;
        const ToolResult wrong = RunTool(dir, {"revise", "--bogus"}, c.environment);
        EXPECT_EQ(wrong.err,
                  c.japanese ? "kanafix-tool: revise: 不明なオプションです '--bogus'\n"
                               "'kanafix-tool revise --help' で使い方を確認してください。\n"
                             : "kanafix-tool: revise: unknown option '--bogus'\n"
                               "Try 'kanafix-tool revise --help' for more information.\n");
    }
}

}  // namespace
}  // namespace kanafix::testing
