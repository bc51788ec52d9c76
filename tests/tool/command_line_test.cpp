// The command line of kanafix-tool as a whole: help, version, the one
// argument parser's conventions, the one exit code for wrong arguments, and
// the language chosen by the locale variables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tool/arguments.h"
#include "tool/commands/commands.h"
#include "tool/tool_runner.h"

namespace kanafix::testing {
namespace {

// The help as one line: its lines wrapped to 80 columns joined again, a
// command line continued on the next (" \\" or " ^") included.
std::string Unwrapped(const std::string& help) {
    std::string text;
    for (size_t i = 0; i < help.size(); ++i) {
        // The mark is matched from the space before it, so that space, mark and newline go
        // together. In "a \", newline, "   b", i starts on the space, moves 2 on to the newline,
        // skips the indent, and "a b" comes out. Near the end of the text compare takes the
        // shorter rest and cannot match, so it needs no bounds check.
        const bool continued = (help.compare(i, 3, " \\\n") == 0 || help.compare(i, 3, " ^\n") == 0);
        if (continued || help[i] == '\n') {
            i += continued ? 2 : 0;
            // Stops on the last space of the indent, as the loop's own ++i steps past it. A blank
            // line leaves two spaces, one for each newline.
            while (i + 1 < help.size() && help[i + 1] == ' ') {
                ++i;
            }
            text += ' ';
        } else {
            text += help[i];
        }
    }
    return text;
}

TEST(CommandLine, HelpGoesToStandardOutputWithEveryOptionAndAnExample) {
    TempDir dir;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"help"}}) {
        const ToolResult result = RunTool(dir, args);
        EXPECT_EQ(result.exitCode, 0) << args[0];
        EXPECT_TRUE(result.err.empty()) << result.err;
        // Taken from the command table, so a new command is checked without a change here. The
        // spaces around the name keep it from matching inside a longer word.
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
            // Summary and example hold spaces, at which the help may be wrapped, so they are
            // looked for in the joined text; an option name is looked for in the output as
            // printed.
            const std::string unwrapped = Unwrapped(result.out);
            EXPECT_TRUE(Contains(unwrapped, texts::ToolMessage(command.summary, texts::Language::English)))
                << unwrapped;
            for (const tool::OptionSpec& option : command.options) {
                EXPECT_TRUE(Contains(result.out, std::string("--") + option.longName)) << option.longName;
            }
            EXPECT_TRUE(Contains(unwrapped, std::string("Example: ") + command.example)) << unwrapped;
            // The examples' paths are the system's own.
#ifdef _WIN32
            EXPECT_FALSE(Contains(unwrapped, "/")) << unwrapped;
#else
            // Unwrapped has already dropped the backslashes that continue a line, so one still
            // found here belongs to the text itself.
            EXPECT_FALSE(Contains(unwrapped, "\\")) << unwrapped;
#endif
        }
    }
}

TEST(CommandLine, VersionIsTheProjectVersion) {
    TempDir dir;
    const ToolResult result = RunTool(dir, {"--version"});
    EXPECT_EQ(result.exitCode, 0);
    // The first line; the trusted keys follow.
    EXPECT_TRUE(result.out.starts_with(std::string("kanafix-tool (Kanafix) ") + KANAFIX_PROJECT_VERSION + "\n"))
        << result.out;
    // After a command too, whatever else is given.
    for (const tool::CommandSpec& command : tool::Commands()) {
        // No operands are given, not even to inspect, which alone is a usage error in the next
        // test: --version has to win over the check for missing operands.
        const ToolResult after = RunTool(dir, {command.name, "--version"});
        EXPECT_EQ(after.exitCode, 0) << command.name;
        EXPECT_EQ(after.out, result.out) << command.name;
    }
}

TEST(CommandLine, WrongArgumentsExitWith64InEveryCommand) {
    TempDir dir;
    // A path that does not exist counts as a wrong argument here, like an unknown option or a
    // missing operand. Where --host names dir.folder(), that folder exists, so the value given to
    // --json or the missing search root is what has to be refused.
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
        {"verify", "--host", dir.Join("no-such-host")},
        {"verify", "--host="},
        {"search", "--host", dir.Join("no-such-host")},
        {"revise", "--dry-run", "--host", dir.Join("no-such-host")},
    };
    for (const std::vector<std::string>& args : cases) {
        const ToolResult result = RunTool(dir, args);
        // The first case has no arguments at all, so args[0] may be read only after the check for
        // empty.
        const std::string shown = args.empty() ? "(none)" : args[0] + " " + (args.size() > 1 ? args[1] : "");
        EXPECT_EQ(result.exitCode, 64) << shown << "\n" << result.err;
        EXPECT_TRUE(Contains(result.err, "--help")) << shown << "\n" << result.err;
    }
}

TEST(CommandLine, ParserFollowsTheGetoptLongConventions) {
    // A table made for this test, apart from the real commands. 0 means no short letter and
    // nullptr means the option takes no value. The names matter: "--h" fits both host and help,
    // while "--dry" fits dry-run alone.
    const std::vector<tool::OptionSpec> options = {
        {"host", 0, "DIR"},
        {"dry-run", 'n', nullptr},
        {"yes", 'y', nullptr},
        {"quiet", 'q', nullptr},
        {"output", 'o', "OUT"},
        {"help", 'h', nullptr},
    };
    CapturedConsole captured;
    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> values;
        std::vector<std::string> operands;
    };
    // In "-no OUT", n takes no value, so o is read from the same word; nothing follows it there,
    // so the next argument becomes its value. In "-oOUT" the rest of the word is the value.
    // "--host=" counts as given, with an empty value. After "--" everything is an operand, and a
    // lone "-" is one anywhere.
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
        // The count catches an option set without being expected; the loop below looks only at the
        // expected ones.
        EXPECT_EQ(parsed.values.size(), c.values.size()) << c.args[0];
        for (const auto& [name, value] : c.values) {
            EXPECT_EQ(parsed.Value(name), value) << c.args[0] << " " << name;
        }
        EXPECT_EQ(parsed.operands, c.operands) << c.args[0];
    }

    // The message repeats the option in the form it was typed, short or long, and names the
    // missing value by the table's third field.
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
    // The third case sets LC_MESSAGES against LANG, the last two LC_ALL against LANG, once in each
    // direction. The last also shows that a bare "ja" is enough, without country or encoding.
    const Case cases[] = {
        {{{"LANG", "C"}}, false},
        {{{"LANG", "ja_JP.UTF-8"}}, true},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, true},
        {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "C"}}, false},
        {{{"LANG", "C"}, {"LC_ALL", "ja"}}, true},
    };
    for (const Case& c : cases) {
        const ToolResult help = RunTool(dir, {"revise", "--help"}, c.environment);
        // Both beginnings are checked, so that help in neither language fails as well.
        EXPECT_EQ(help.out.starts_with("使い方: kanafix-tool revise"), c.japanese) << help.out;
        EXPECT_EQ(help.out.starts_with("Usage: kanafix-tool revise"), !c.japanese) << help.out;
        const ToolResult wrong = RunTool(dir, {"revise", "--bogus"}, c.environment);
        // The whole of standard error is compared: the two lines must share one language, with
        // nothing before or after them.
        EXPECT_EQ(wrong.err,
                  c.japanese ? "kanafix-tool: revise: 不明なオプションです '--bogus'\n"
                               "'kanafix-tool revise --help' で使い方を確認してください。\n"
                             : "kanafix-tool: revise: unknown option '--bogus'\n"
                               "Try 'kanafix-tool revise --help' for more information.\n");
    }
}

// Windows sets none of the locale variables: the user's interface
// language then decides, and a variable that is set still wins.
TEST(CommandLine, WithoutLocaleVariablesTheInterfaceLanguageDecides) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // LanguageFromEnvironment is called in this process, so the test changes its own environment
    // and has to put it back for the tests that run after it. An empty optional stands for a
    // variable that was not set.
    std::optional<std::string> saved[3];
    auto set = [](const char* name, const char* value) {
#ifdef _WIN32
        _putenv_s(name, value);  // an empty value removes the variable
#else
        if (*value == '\0') {
            unsetenv(name);
        } else {
            setenv(name, value, 1);
        }
#endif
    };
    for (int i = 0; i < 3; ++i) {
        if (const char* value = std::getenv(names[i])) {
            // Copied into a string, because the pointer from getenv may no longer hold once the
            // variable is changed.
            saved[i] = value;
        }
        set(names[i], "");
    }
    // The argument says whether the interface language is Japanese. With the three variables gone
    // it decides alone; further down, LANG is set against it both ways and wins.
    EXPECT_EQ(tool::LanguageFromEnvironment(true), tool::Language::Japanese);
    EXPECT_EQ(tool::LanguageFromEnvironment(false), tool::Language::English);
    set("LANG", "C");
    EXPECT_EQ(tool::LanguageFromEnvironment(true), tool::Language::English);
    set("LANG", "ja_JP.UTF-8");
    EXPECT_EQ(tool::LanguageFromEnvironment(false), tool::Language::Japanese);
    // The checks above are EXPECT, not ASSERT, so a failure still reaches this loop.
    for (int i = 0; i < 3; ++i) {
        set(names[i], saved[i] ? saved[i]->c_str() : "");
    }
}

// --utf8 anywhere among the options (or first, before the command) makes
// both outputs UTF-8, for a usage error too; --json makes standard output
// UTF-8; an operand after "--" is no option.
TEST(CommandLine, Utf8AndJsonChooseTheEncodingOfTheOutputs) {
    TempDir dir;
    // The file exists but holds no font, so inspect gets past its arguments and ends with 1, which
    // tells these cases from a usage error.
    const std::string font = dir.Write("font.otf", "not a font");
    struct Case {
        std::vector<std::string> args;
        // The streams switched to UTF-8: 1 is standard output, 2 standard error.
        std::set<int> utf8;
        int exitCode;  // the font cannot be used: 1; wrong arguments: 64
    };
    // In the third case --utf8 stands after the option that is refused and must still take effect,
    // as the error message itself is to be UTF-8. In the last, exit code 1 instead of 64 shows
    // that "--utf8" was taken as the operand.
    const Case cases[] = {
        {{"--utf8", "inspect", font}, {1, 2}, 1},
        {{"inspect", font, "--utf8"}, {1, 2}, 1},
        {{"inspect", "--bogus", "--utf8"}, {1, 2}, 64},
        {{"inspect", "--json", font}, {1}, 1},
        {{"inspect", font}, {}, 1},
        {{"inspect", "--", "--utf8"}, {}, 1},
    };
    for (const Case& c : cases) {
        CapturedConsole captured;
        std::set<int> chosen;
        // Records the stream instead of switching anything. As a set, it does not mind a stream
        // chosen twice, but an empty expectation means the hook was not called at all.
        captured.console.useUtf8 = [&](int stream) { chosen.insert(stream); };
        EXPECT_EQ(tool::RunTool(c.args, captured.console), c.exitCode) << captured.err.str();
        EXPECT_EQ(chosen, c.utf8) << c.args.back();
    }
}

// Double-clicked in Explorer, the tool has a console of its own that closes
// when it ends: it says what it is and waits for a key instead of flashing
// a usage error.
TEST(CommandLine, StartedWithAConsoleOfItsOwnItSaysWhatItIsAndWaits) {
    for (const tool::Language language : {tool::Language::English, tool::Language::Japanese}) {
        CapturedConsole captured;
        captured.console.language = language;
        captured.console.ownConsole = true;
        // Shared by both consoles below: it must reach 1 with the tool's own console and stay
        // there for the shell's.
        int keys = 0;
        captured.console.waitForKey = [&] { ++keys; };
        EXPECT_EQ(tool::RunTool({}, captured.console), 0);
        EXPECT_EQ(keys, 1);
        const std::string out = captured.out.str();
        EXPECT_TRUE(Contains(out, "kanafix-tool --help")) << out;
        EXPECT_TRUE(Contains(out, "Kanafix.exe")) << out;
        EXPECT_TRUE(Contains(out, language == tool::Language::Japanese ? "キーを押す" : "Press any key")) << out;
        EXPECT_EQ(captured.err.str(), "");

        // From a console window of its own shell, the usage error stays.
        CapturedConsole shell;
        shell.console.waitForKey = [&] { ++keys; };
        EXPECT_EQ(tool::RunTool({}, shell.console), 64);
        // Still 1: the shell's run ended with its usage error and did not wait.
        EXPECT_EQ(keys, 1);
    }
}

}  // namespace
}  // namespace kanafix::testing
