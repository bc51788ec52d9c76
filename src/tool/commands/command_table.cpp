// The table of subcommands, the help texts made from it, and the dispatch
// of a command line to one command.
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "manifest/host_check.h"
#include "manifest/trusted_keys.h"
#include "tool/commands/commands.h"
#include "tool/exit_codes.h"
#include "tool/report/json_report.h"
#include "tool/text_format.h"
#include "tool/version.h"

namespace kanafix::tool {
namespace {

// Each option is its long name, its short letter (0 for none), the name of its value (nullptr for
// a flag that takes none) and its help text. Options that several commands share are constants
// here, so that their rows in MakeCommands give the same name and help.
constexpr OptionSpec kHelpOption{"help", 'h', nullptr, ToolText::HelpOptionHelp};
constexpr OptionSpec kHostOption{"host", 0, "DIR", ToolText::HostOptionHelp};
constexpr OptionSpec kJsonOption{"json", 0, nullptr, ToolText::JsonOptionHelp};
constexpr OptionSpec kProgressOption{"progress", 0, nullptr, ToolText::ProgressOptionHelp};
// Not in a command's row: RunTool adds it, with help and version, to the options of the command it
// parses, and PrintCommandHelp prints the three after the command's own.
constexpr OptionSpec kUtf8Option{"utf8", 0, nullptr, ToolText::Utf8OptionHelp};
constexpr OptionSpec kQuietOption{"quiet", 'q', nullptr, ToolText::QuietOptionHelp};
constexpr OptionSpec kVersionOption{"version", 0, nullptr, ToolText::VersionOptionHelp};

// Help lines are cut to the classic terminal's width.
constexpr int kHelpColumns = 80;
// Where an option's help starts.
constexpr size_t kOptionColumn = 26;
// What search and revise look at.
constexpr OptionSpec kExcludeOption{"exclude", 0, "PATTERN", ToolText::ExcludeOptionHelp};
constexpr OptionSpec kOneFileSystemOption{"one-file-system", 'x', nullptr, ToolText::OneFileSystemOptionHelp};
constexpr OptionSpec kVerboseOption{"verbose", 'v', nullptr, ToolText::VerboseOptionHelp};

// The example paths, in the terms of the system the tool is built for.
#ifdef _WIN32
#define KANAFIX_SUDO ""
// The example paths are macros rather than constants so that the compiler joins them with the
// string literals beside them in MakeCommands. The mark's leading space parts it from the last
// word of the line, and PrintExample counts it in the width.
#define KANAFIX_CONTINUED " ^"
#define KANAFIX_FONTS "C:\\Windows\\Fonts"
#define KANAFIX_BACKUPS "C:\\KanafixBackup"
#define KANAFIX_HOST ".\\host"
#define KANAFIX_SEP "\\"
#define KANAFIX_OTHER_FONTS "D:\\Fonts"
#else
#define KANAFIX_SUDO "sudo "
#define KANAFIX_CONTINUED " \\"
#define KANAFIX_FONTS "/usr/share/fonts"
#define KANAFIX_BACKUPS "/var/backups/kanafix"
#define KANAFIX_HOST "./host"
#define KANAFIX_SEP "/"
#define KANAFIX_OTHER_FONTS "/usr/local/share/fonts"
#endif

// Rows hold name, operands, summary, options, example and the function to run, and the tool's help
// lists them in this order. The long names are also the keys the commands ask for: apply reads
// Value("output") and Has("progress"), so renaming an option here means changing its command too.
// On Windows there is no row for seal, so RunTool takes that word for an unknown command.
std::vector<CommandSpec> MakeCommands() {
    return {
        {"inspect", "FONT", ToolText::InspectSummary, {kJsonOption},
#ifdef _WIN32
         "kanafix-tool inspect C:\\Windows\\Fonts\\N-QRZTorivane-Regular.otf",
#else
         "kanafix-tool inspect /usr/share/fonts/opentype/N-QRZTorivane-Regular.otf",
#endif
         RunInspect},
        {"probe", "REVISION", ToolText::ProbeSummary, {kJsonOption},
         "kanafix-tool probe " KANAFIX_HOST KANAFIX_SEP "N-QRZTorivane-Regular.krv",
         RunProbe},
        {"apply", "FONT REVISION", ToolText::ApplySummary,
         {{"output", 'o', "OUT", ToolText::ApplyOutputOptionHelp}, kJsonOption, kProgressOption,
          {"manifest", 0, "FILE", ToolText::ManifestOptionHelp}},
         "kanafix-tool apply N-QRZTorivane-Regular.otf " KANAFIX_HOST KANAFIX_SEP "N-QRZTorivane-Regular.krv -o revised.otf",
         RunApply},
        {"search", "[ROOT]...", ToolText::SearchSummary,
         {kHostOption, kExcludeOption, kOneFileSystemOption, kJsonOption, kProgressOption, kQuietOption,
          kVerboseOption},
         "kanafix-tool search --host " KANAFIX_HOST " " KANAFIX_FONTS " " KANAFIX_OTHER_FONTS,
         RunSearch},
        {"revise", "[ROOT]...", ToolText::ReviseSummary,
         {{"dry-run", 'n', nullptr, ToolText::DryRunOptionHelp},
          {"yes", 'y', nullptr, ToolText::ReviseYesOptionHelp},
          {"backup", 0, "DIR", ToolText::BackupOptionHelp},
          {"allow-older-release", 0, nullptr, ToolText::AllowOlderReleaseOptionHelp},
          kHostOption, kExcludeOption, kOneFileSystemOption, kJsonOption, kProgressOption, kQuietOption,
          kVerboseOption},
         KANAFIX_SUDO "kanafix-tool revise --yes --backup " KANAFIX_BACKUPS " " KANAFIX_FONTS,
         RunRevise},
        {"build", "OLD NEW", ToolText::BuildCommandSummary,
         {{"output", 'o', "REVISION", ToolText::BuildOutputOptionHelp},
          {"name", 0, "TEXT", ToolText::NameOptionHelp},
          {"limit", 0, "X.Y|0xHEX", ToolText::LimitOptionHelp},
          {"force", 0, nullptr, ToolText::ForceOptionHelp}, kJsonOption},
         "kanafix-tool build old" KANAFIX_SEP "N-QRZTorivane-Regular.otf new" KANAFIX_SEP "N-QRZTorivane-Regular.otf "
         "-o " KANAFIX_HOST KANAFIX_SEP "N-QRZTorivane-Regular.krv",
         RunBuild},
        {"restore", "DIR", ToolText::RestoreSummary,
         {{"dry-run", 'n', nullptr, ToolText::RestoreDryRunOptionHelp},
          {"yes", 'y', nullptr, ToolText::RestoreYesOptionHelp}, kJsonOption, kQuietOption},
         KANAFIX_SUDO "kanafix-tool restore --yes " KANAFIX_BACKUPS,
         RunRestore},
#ifndef _WIN32
        {"seal", "HOSTDIR", ToolText::SealSummary,
         {{"key", 0, "KEY.pem", ToolText::SealKeyOptionHelp},
          {"fonts", 0, "DIR", ToolText::SealFontsOptionHelp},
          {"old-fonts", 0, "DIR", ToolText::SealOldFontsOptionHelp},
          {"release", 0, "N", ToolText::SealReleaseOptionHelp},
          {"expires", 0, "YYYY-MM-DD", ToolText::SealExpiresOptionHelp},
          {"unsigned", 0, nullptr, ToolText::SealUnsignedOptionHelp}, kJsonOption},
         "kanafix-tool seal --key vendor-key.pem --old-fonts installed --fonts revised --release 7 --expires 2027-12-31 " KANAFIX_HOST,
         RunSeal},
#endif
        {"verify", "", ToolText::VerifySummary, {kHostOption, kJsonOption},
         "kanafix-tool verify --host " KANAFIX_HOST,
         RunVerify},
    };
}

// `text` wrapped to the help's width, its first line after `left` (padded
// to `column`, or on a line of its own when wider) and the others indented
// to `column`.
void PrintHanging(std::ostream& out, const std::string& left, size_t column, const std::string& text) {
    out << left;
    // At least two spaces must part `left` from the text. With column 26, a `left` of 24
    // characters still fits, while "--allow-older-release" with its six blanks takes 27 and gets a
    // line of its own.
    if (left.size() + 2 > column) {
        out << "\n" << std::string(column, ' ');
    } else {
        out << std::string(column - left.size(), ' ');
    }
    // The text gets what the indent leaves of the 80 columns: 54 for options, 68 for command
    // names, 73 for exit codes.
    const std::vector<std::string> lines = WrapToWidth(text, kHelpColumns - static_cast<int>(column));
    for (size_t i = 0; i < lines.size(); ++i) {
        // The line end goes before each later line, not after each line, so the one written below
        // closes the entry even when the text gave no lines.
        out << (i == 0 ? "" : "\n" + std::string(column, ' ')) << lines[i];
    }
    out << "\n";
}

// Each paragraph of `text` wrapped to the help's width.
void PrintWrapped(std::ostream& out, const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last paragraph needs no line end of its own. `start` then moves past the end of the
        // text and the loop stops; a text that does end in a line end gets no extra blank line for
        // it.
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string paragraph = text.substr(start, end - start);
        if (paragraph.empty()) {
            out << "\n";
        } else {
            for (const std::string& line : WrapToWidth(paragraph, kHelpColumns)) {
                out << line << "\n";
            }
        }
        start = end + 1;
    }
}

// A command line of an example, continued on the next line where it is
// wider than the help, as a shell would read it.
void PrintExample(std::ostream& out, const std::string& example) {
    const std::string continued = KANAFIX_CONTINUED;
    // Room is kept for the wider indent, the six spaces of a continued line, and for the mark: 80
    // - 6 - 2 leaves 72, so a full line with both is exactly 80 wide.
    const std::vector<std::string> lines =
        WrapToWidth(example, kHelpColumns - 6 - static_cast<int>(continued.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        // The last line gets no mark, since a shell would then join whatever follows to the
        // command.
        out << (i == 0 ? "  " : "      ") << lines[i] << (i + 1 < lines.size() ? continued : "") << "\n";
    }
}

// The short name part is six characters wide, as is the blank that replaces it, so the long names
// line up. "  -o, --output=OUT" is 18 characters, and PrintHanging adds 8 spaces to reach column
// 26.
void PrintOptionLine(std::ostream& out, const OptionSpec& option, const Console& console) {
    std::string left = option.shortName != 0 ? std::string("  -") + option.shortName + ", " : "      ";
    left += std::string("--") + option.longName;
    if (option.valueName != nullptr) {
        left += std::string("=") + option.valueName;
    }
    PrintHanging(out, left, kOptionColumn, console.Text(option.help));
}

void PrintExitCodes(std::ostream& out, const Console& console) {
    out << console.Text(ToolText::ExitStatusHeading);
    // Two spaces and a three-digit field make 5 characters, which with the two spaces PrintHanging
    // asks for just fits column 7.
    for (const ExitCodeRow& row : ExitCodeTable()) {
        PrintHanging(out, Format("  %3d", ExitValue(row.code)), 7, console.Text(row.meaning));
    }
}

// Serves both "help NAME" and "NAME --help". It prints the usage line, the summary, the options
// and the example, but leaves the list of exit codes to PrintToolHelp.
void PrintCommandHelp(const CommandSpec& command, Console& console) {
    std::ostream& out = console.out;
    PrintWrapped(out, std::string(console.Text(ToolText::UsageWord)) + "kanafix-tool " + command.name + " " +
                          console.Text(ToolText::OptionPlaceholder) + command.operands);
    PrintWrapped(out, console.Text(command.summary));
    out << "\n" << console.Text(ToolText::OptionsHeading);
    for (const OptionSpec& option : command.options) {
        PrintOptionLine(out, option, console);
    }
    // RunTool adds these three to its own copy of the options, so command.options lacks them. An
    // option added there for every command has to be added here as well.
    PrintOptionLine(out, kUtf8Option, console);
    PrintOptionLine(out, kHelpOption, console);
    PrintOptionLine(out, kVersionOption, console);
    out << "\n" << console.Text(ToolText::ExampleHeading);
    std::string example = command.example;
    // Prints an example of several command lines one at a time, each wrapped on its own. The
    // search runs again on what is left after each round; when no line end is found, the rest is
    // printed whole and the empty string ends the loop.
    for (size_t end = example.find('\n'); !example.empty(); end = example.find('\n')) {
        PrintExample(out, example.substr(0, end));
        example = end == std::string::npos ? "" : example.substr(end + 1);
    }
    out.flush();
}

void PrintToolHelp(Console& console) {
    std::ostream& out = console.out;
    PrintWrapped(out, std::string(console.Text(ToolText::ToolUsage)) + console.Text(ToolText::ToolSummary));
    for (const CommandSpec& command : Commands()) {
        std::string summary = console.Text(command.summary);
        // The first sentence is the overview line.
        const size_t stop = summary.find(console.Japanese() ? "。" : ". ");
        // A summary of one sentence has no stop followed by a space, so it is kept whole.
        if (stop != std::string::npos) {
            // The cut is in bytes and keeps the stop itself: the Japanese one takes three bytes in
            // UTF-8, the English one a single byte, its space being dropped. A smaller count for
            // Japanese would split the character.
            summary.resize(stop + (console.Japanese() ? 3 : 1));
        }
        // Names of up to 8 letters stay on the line of their summary: 2 + 8 + 2 is 12. A longer
        // one pushes its summary to the next line.
        PrintHanging(out, std::string("  ") + command.name, 12, summary);
    }
    out << "\n" << console.Text(ToolText::OptionsHeading);
    PrintOptionLine(out, kHelpOption, console);
    PrintOptionLine(out, kVersionOption, console);
    out << "\n";
    PrintExitCodes(out, console);
    out << "\n";
    PrintWrapped(out, console.Text(ToolText::HelpExitCodes));
    out << "\n" << console.Text(ToolText::ExampleHeading);
    PrintExample(out, "kanafix-tool revise --dry-run");
    out.flush();
}

// The keys whose signature on a host folder this build takes.
void PrintTrustedKeys(Console& console) {
    console.out << console.Text(ToolText::TrustedKeysHeading);
    for (const manifest::TrustedKey& key : manifest::TrustedKeys()) {
        // A copy, so that the mark of a test key can be added to the name.
        std::string name(key.name);
        if (key.sample) {
            name += console.Text(ToolText::TestKeyMark);
        }
        // The temporary string made from the id lives until the end of this statement, so its
        // pointer holds while Format runs.
        console.out << Format(console.Text(ToolText::TrustedKeyLine), name.c_str(), std::string(key.id).c_str());
    }
    if (manifest::TrustsOnlySampleKey()) {
        console.out << console.Text(ToolText::OnlySampleKeyTrusted);
    }
    if (manifest::SignedHostRequired()) {
        console.out << console.Text(ToolText::SignedHostRequiredLine);
    }
}

void PrintVersion(Console& console) {
    // A test build says so on its first line; only a release build
    // (KANAFIX_RELEASE) prints the bare version.
    console.out << "kanafix-tool (Kanafix) " << kKanafixVersion << "\n";
    if (!manifest::ReleaseBuild()) {
        console.out << console.Text(ToolText::TestBuildLine);
    }
    PrintTrustedKeys(console);
    console.out.flush();
}

// A stream that drops what is written to it: a command's plain output
// while its JSON report takes standard output.
class DiscardBuffer : public std::streambuf {
protected:
    // The buffer has no space of its own, so single characters arrive here. Returning the
    // end-of-file value would put the stream in a failed state; not_eof never gives that value,
    // even when `c` is it.
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    // Claims the full count, since a smaller one would tell the stream that the write failed.
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// Asked for among the options (before "--").
bool AsksFor(const Arguments& args, const std::string& option) {
    // Compares whole arguments before or without parsing, so it works on a command line that
    // ParseArguments refuses. An option's value that reads the same counts as a match too.
    for (const std::string& arg : args) {
        if (arg == "--") {
            return false;
        }
        if (arg == option) {
            return true;
        }
    }
    return false;
}

// Runs `command` with its parsed arguments. With --json its plain output
// is dropped, and its report, filled as it runs, is printed on standard
// output at the end with the exit code.
ExitCode RunCommand(const CommandSpec& command, const ParsedArguments& parsed, Console& console) {
    // Set on the caller's console before the copy below is made, so both ways of running the
    // command see it.
    console.progressLines = parsed.Has("progress");
    if (!parsed.Has("json")) {
        return command.run(parsed, console);
    }
    // Declared before the stream that points to it, and so destroyed after it. The report likewise
    // outlives the console that holds its address.
    DiscardBuffer discard;
    std::ostream dropped(&discard);
    JsonReport report(command.name);
    // The values go by position, so the order must follow Console's fields. What differs from the
    // caller's console is the output, now `dropped`, the false that says it is no terminal, and
    // the report. Standard error stays the real one, so messages still appear there.
    Console commandConsole{console.in,           dropped,           console.err,
                           console.inputIsTerminal, console.errorIsTerminal, console.language,
                           console.errorColumns, console.useUtf8,   console.ownConsole,
                           console.waitForKey,   false,             console.progressLines,
                           &report};
    const ExitCode exitCode = command.run(parsed, commandConsole);
    // Written to the caller's console, as commandConsole would drop it, and only after the command
    // has returned, when the report is filled and the exit code known.
    console.out << report.Text(exitCode, console);
    console.out.flush();
    return exitCode;
}

// A usage error of a command whose command line asked for JSON: the report
// says it too.
ExitCode JsonUsageError(const CommandSpec& command, Console& console, const std::string& problem) {
    JsonReport report(command.name);
    // Standard output is not replaced here, as no command runs and UsageError writes only to
    // standard error. The report is attached so that PrintError, called by UsageError, stores the
    // problem in it.
    Console errorConsole{console.in,           console.out,       console.err,
                         console.inputIsTerminal, console.errorIsTerminal, console.language,
                         console.errorColumns, console.useUtf8,   console.ownConsole,
                         console.waitForKey,   console.outputIsTerminal, false,
                         &report};
    const ExitCode exitCode = UsageError(command, errorConsole, problem);
    console.out << report.Text(exitCode, console);
    console.out.flush();
    return exitCode;
}

}  // namespace

const std::vector<CommandSpec>& Commands() {
    // Built on the first call and not changed afterwards, so references to its rows, such as those
    // the commands get from CommandNamed, hold until the program ends.
    static const std::vector<CommandSpec> commands = MakeCommands();
    return commands;
}

const CommandSpec& CommandNamed(const char* name) {
    for (const CommandSpec& command : Commands()) {
        // Compared as strings, because == on two char pointers would compare addresses.
        if (std::string(command.name) == name) {
            return command;
        }
    }
    return Commands().front();  // not reached: every caller names a command of the table
}

namespace {

void PrintToolLine(Console& console, const char* command, const std::string& message) {
    console.err << "kanafix-tool: " << command << ": " << message << "\n";
    console.err.flush();
}

}  // namespace

// Not only for failures: apply reports its success through it and build its warnings, so the exit
// code, not a message, tells how a command ended. With a report attached the text goes there as
// well.
void PrintError(Console& console, const char* command, const std::string& message) {
    if (console.json != nullptr) {
        console.json->SetMessage(message);
    }
    PrintToolLine(console, command, message);
}

// Differs from PrintError only in the report, where notices add up in a list beside the message.
void PrintNotice(Console& console, const char* command, const std::string& message) {
    if (console.json != nullptr) {
        console.json->notices.push_back(message);
    }
    PrintToolLine(console, command, message);
}

// Returns the exit code so that a command can leave with one return statement. The problem goes
// through PrintError and so reaches a JSON report; the hint about the command's help goes to
// standard error alone.
ExitCode UsageError(const CommandSpec& command, Console& console, const std::string& problem) {
    PrintError(console, command.name, problem);
    console.err << console.Text(ToolText::TryCommandHelp) << command.name << console.Text(ToolText::TryCommandHelpEnd);
    console.err.flush();
    return ExitCode::Usage;
}

// Asked for anywhere among the options (before "--"), UTF-8 holds for
// every line the tool writes, its usage errors included; as the first
// argument it holds for the command that follows.
static bool AsksForUtf8(const Arguments& args) {
    return AsksFor(args, "--utf8");
}

// Settles the encoding first, then handles an empty command line, help and version, and last looks
// for a command. Whatever matches none of these falls through to the unknown command message at
// the end.
ExitCode RunTool(const Arguments& given, Console& console) {
    // Done before anything is written, because even a usage error must come out in the encoding
    // asked for.
    if (AsksForUtf8(given)) {
        console.UseUtf8(1);
        console.UseUtf8(2);
    }
    // Only a leading "--utf8" is removed, so that the command's name comes first: "--utf8 search
    // DIR" becomes "search DIR". In "search --utf8 DIR" it stays, and the parser accepts it as one
    // of the added options.
    const Arguments args(given.begin() + (!given.empty() && given[0] == "--utf8" ? 1 : 0), given.end());
    if (args.empty() && console.ownConsole) {
        // Started from Explorer: its console window would close before
        // anything could be read.
        console.out << console.Text(ToolText::OwnConsoleGreeting);
        console.out.flush();
        // The callback may be unset, so it is tested before the call.
        if (console.waitForKey) {
            console.waitForKey();
        }
        return ExitCode::Success;
    }
    if (args.empty()) {
        console.err << "kanafix-tool: " << console.Text(ToolText::CommandMissing) << "\n"
                    << console.Text(ToolText::TryToolHelp);
        console.err.flush();
        return ExitCode::Usage;
    }
    // There is a first argument here, as both branches for an empty command line have returned.
    const std::string& first = args[0];
    if (first == "--help" || first == "-h" || first == "help") {
        // "help" alone gives the tool's help, "help apply" that of apply. A name not in the table
        // leaves the loop without returning and is reported at the end. After "--help" or "-h"
        // further arguments are ignored.
        if (first == "help" && args.size() > 1) {
            for (const CommandSpec& command : Commands()) {
                if (args[1] == command.name) {
                    PrintCommandHelp(command, console);
                    return ExitCode::Success;
                }
            }
        } else {
            PrintToolHelp(console);
            return ExitCode::Success;
        }
    } else if (first == "--version") {
        PrintVersion(console);
        return ExitCode::Success;
    } else {
        for (const CommandSpec& command : Commands()) {
            if (first != command.name) {
                continue;
            }
            // A copy, since the table is shared and constant and the three common options are
            // added for parsing only.
            std::vector<OptionSpec> options = command.options;
            options.push_back(kUtf8Option);
            options.push_back(kHelpOption);
            options.push_back(kVersionOption);
            const Arguments commandArgs(args.begin() + 1, args.end());
            ParsedArguments parsed;
            std::string problem;
            if (!ParseArguments(commandArgs, options, console, parsed, problem)) {
                // Parsing failed, so the raw arguments are searched instead of `parsed`. A caller
                // that asked for JSON then gets a report even for a bad command line.
                if (AsksFor(commandArgs, "--json")) {
                    console.UseUtf8(1);
                    return JsonUsageError(command, console, problem);
                }
                return UsageError(command, console, problem);
            }
            // JSON is UTF-8 wherever it goes.
            if (parsed.Has("json")) {
                console.UseUtf8(1);
            }
            // Help, then version, are answered before the command can run, so "revise --yes
            // --help" changes no font. With --json too, the plain text is printed and no report.
            if (parsed.Has("help")) {
                PrintCommandHelp(command, console);
                return ExitCode::Success;
            }
            if (parsed.Has("version")) {
                PrintVersion(console);
                return ExitCode::Success;
            }
            // The number of operands has not been compared with the row's operand text; commands
            // such as apply and build check it themselves and answer with UsageError.
            return RunCommand(command, parsed, console);
        }
    }
    // When the first word is "help" there is a second one here, because "help" alone has already
    // returned.
    const std::string& unknown = first == "help" ? args[1] : first;
    console.err << "kanafix-tool: " << console.Text(ToolText::UnknownCommand) << " '" << PrintableText(unknown) << "'\n"
                << console.Text(ToolText::TryToolHelp);
    console.err.flush();
    return ExitCode::Usage;
}

}  // namespace kanafix::tool
