// The table of subcommands, the help texts made from it, and the dispatch
// of a command line to one command.
#include <ostream>
#include <string>

#include "tool/commands.h"
#include "tool/text_format.h"
#include "tool/version.h"

namespace kanafix::tool {
namespace {

// The fields are the long name, the short letter (0 for none), the value's name in the help
// (nullptr for a plain flag) and the help text. Specs that several commands share, or that are
// added outside the table, stand here so that letters and wording agree everywhere.
constexpr OptionSpec kHelpOption{"help", 'h', nullptr, ToolText::HelpOptionHelp};
constexpr OptionSpec kHostOption{"host", 0, "DIR", ToolText::HostOptionHelp};
constexpr OptionSpec kJsonOption{"json", 0, nullptr, ToolText::JsonOptionHelp};
constexpr OptionSpec kProgressOption{"progress", 0, nullptr, ToolText::ProgressOptionHelp};
constexpr OptionSpec kUtf8Option{"utf8", 0, nullptr, ToolText::Utf8OptionHelp};
constexpr OptionSpec kQuietOption{"quiet", 'q', nullptr, ToolText::QuietOptionHelp};
// What search and revise look at.
constexpr OptionSpec kExcludeOption{"exclude", 0, "PATTERN", ToolText::ExcludeOptionHelp};
constexpr OptionSpec kOneFileSystemOption{"one-file-system", 'x', nullptr, ToolText::OneFileSystemOptionHelp};
constexpr OptionSpec kVerboseOption{"verbose", 'v', nullptr, ToolText::VerboseOptionHelp};

// The example paths, in the terms of the system the tool is built for.
#ifdef _WIN32
#define KANAFIX_SUDO ""
// These have to stay string literals: the examples in MakeCommands join them with the literals
// beside them at compile time. Both branches must define the same names.
#define KANAFIX_FONTS "C:\\Windows\\Fonts"
#define KANAFIX_BACKUPS "C:\\KanafixBackup"
#define KANAFIX_HOST ".\\host"
#define KANAFIX_SEP "\\"
#define KANAFIX_OTHER_FONTS "D:\\Fonts"
#else
// The trailing space belongs to the macro. The examples put it straight before "kanafix-tool", and
// on Windows word and space vanish together.
#define KANAFIX_SUDO "sudo "
#define KANAFIX_FONTS "/usr/share/fonts"
#define KANAFIX_BACKUPS "/var/backups/kanafix"
#define KANAFIX_HOST "./host"
#define KANAFIX_SEP "/"
#define KANAFIX_OTHER_FONTS "/usr/local/share/fonts"
#endif

// Each entry holds the name, the operands as the help shows them, the summary, the options, an
// example and the function that RunTool calls. The order here is the order in the tool's help.
// Long option names also serve as keys, as in parsed.Has("json"), so renaming one means changing
// its look-ups too. --utf8 and --help are left out because RunTool and PrintCommandHelp add them
// to each command.
std::vector<CommandSpec> MakeCommands() {
    return {
        {"inspect", "FONT", ToolText::InspectSummary, {kJsonOption},
#ifdef _WIN32
         "kanafix-tool inspect C:\\Windows\\Fonts\\N-QRZTorivane-Regular.otf",
#else
         "kanafix-tool inspect /usr/share/fonts/opentype/N-QRZTorivane-Regular.otf",
#endif
         RunInspect},
        {"probe", "REVISION", ToolText::ProbeSummary, {},
         "kanafix-tool probe " KANAFIX_HOST KANAFIX_SEP "N-QRZTorivane-Regular.bin",
         RunProbe},
        {"apply", "FONT REVISION", ToolText::ApplySummary,
         {{"output", 'o', "OUT", ToolText::ApplyOutputOptionHelp}, kProgressOption},
         "kanafix-tool apply N-QRZTorivane-Regular.otf " KANAFIX_HOST KANAFIX_SEP "N-QRZTorivane-Regular.bin -o revised.otf",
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
          kHostOption, kExcludeOption, kOneFileSystemOption, kJsonOption, kQuietOption, kVerboseOption},
         KANAFIX_SUDO "kanafix-tool revise --yes --backup " KANAFIX_BACKUPS " " KANAFIX_FONTS,
         RunRevise},
        {"build", "OLD NEW", ToolText::BuildCommandSummary,
         {{"output", 'o', "REVISION", ToolText::BuildOutputOptionHelp},
          {"name", 0, "TEXT", ToolText::NameOptionHelp},
          {"limit", 0, "X.Y|0xHEX", ToolText::LimitOptionHelp},
          {"force", 0, nullptr, ToolText::ForceOptionHelp}},
         "kanafix-tool build old" KANAFIX_SEP "N-QRZTorivane-Regular.otf new" KANAFIX_SEP "N-QRZTorivane-Regular.otf "
         "-o " KANAFIX_HOST KANAFIX_SEP "N-QRZTorivane-Regular.bin",
         RunBuild},
        {"restore", "DIR", ToolText::RestoreSummary,
         {{"yes", 'y', nullptr, ToolText::RestoreYesOptionHelp}, kQuietOption},
         KANAFIX_SUDO "kanafix-tool restore --yes " KANAFIX_BACKUPS,
         RunRestore},
    };
}

// An option without a short letter gets six spaces in place of "  -x, ", so that the long names
// line up.
void PrintOptionLine(std::ostream& out, const OptionSpec& option, const Console& console) {
    std::string left = option.shortName != 0 ? std::string("  -") + option.shortName + ", " : "      ";
    left += std::string("--") + option.longName;
    if (option.valueName != nullptr) {
        left += std::string("=") + option.valueName;
    }
    out << left;
    constexpr size_t kColumn = 26;
    // Two spaces at least have to stay between option and help. "  -x, --one-file-system" has 23
    // characters and gets 3; from 25 characters on, the help starts on the next line at the same
    // column. The test also keeps the unsigned subtraction below from wrapping round.
    if (left.size() + 2 > kColumn) {
        out << "\n" << std::string(kColumn, ' ');
    } else {
        out << std::string(kColumn - left.size(), ' ');
    }
    out << console.Text(option.help) << "\n";
}

void PrintCommandHelp(const CommandSpec& command, Console& console) {
    std::ostream& out = console.out;
    out << console.Text(ToolText::UsageWord) << "kanafix-tool " << command.name << " "
        << console.Text(ToolText::OptionPlaceholder) << command.operands << "\n"
        << console.Text(command.summary) << "\n\n"
        << console.Text(ToolText::OptionsHeading);
    for (const OptionSpec& option : command.options) {
        PrintOptionLine(out, option, console);
    }
    // Not part of command.options, but RunTool accepts both for each command, so the help has to
    // name them.
    PrintOptionLine(out, kUtf8Option, console);
    PrintOptionLine(out, kHelpOption, console);
    out << "\n" << console.Text(ToolText::ExampleHeading) << "  " << command.example << "\n";
    out.flush();
}

void PrintToolHelp(Console& console) {
    std::ostream& out = console.out;
    out << console.Text(ToolText::ToolUsage) << console.Text(ToolText::ToolSummary);
    for (const CommandSpec& command : Commands()) {
        std::string left = std::string("  ") + command.name;
        // Summaries start at column 12: "  inspect" has 9 characters and gets 3 spaces. A longer
        // name still gets one space, and 12 - left.size() is computed only where it cannot wrap
        // round.
        left += std::string(left.size() < 12 ? 12 - left.size() : 1, ' ');
        std::string summary = console.Text(command.summary);
        // The first sentence is the overview line.
        const size_t stop = summary.find(console.Japanese() ? "。" : ". ");
        // "。" takes 3 bytes in UTF-8, so stop + 3 keeps it whole; stop + 1 keeps the English full
        // stop and drops the space after it. A summary without such a mark is printed in full.
        if (stop != std::string::npos) {
            summary.resize(stop + (console.Japanese() ? 3 : 1));
        }
        out << left << summary << "\n";
    }
    out << "\n" << console.Text(ToolText::OptionsHeading);
    PrintOptionLine(out, kHelpOption, console);
    PrintOptionLine(out, {"version", 0, nullptr, ToolText::VersionOptionHelp}, console);
    out << "\n"
        << console.Text(ToolText::HelpExitCodes) << console.Text(ToolText::ExampleHeading)
        << "  " KANAFIX_SUDO "kanafix-tool revise --dry-run\n";
    out.flush();
}

}  // namespace

// Built on the first call and kept until the program ends, so references into it, such as the one
// CommandNamed returns, stay valid.
const std::vector<CommandSpec>& Commands() {
    static const std::vector<CommandSpec> commands = MakeCommands();
    return commands;
}

const CommandSpec& CommandNamed(const char* name) {
    for (const CommandSpec& command : Commands()) {
        // Made a std::string so that the text is compared, not the address in a pointer.
        if (std::string(command.name) == name) {
            return command;
        }
    }
    return Commands().front();  // not reached: every caller names a command of the table
}

// The shared form of a command's error line, flushed at once so that it is out before the caller
// goes on.
void PrintError(Console& console, const char* command, const std::string& message) {
    console.err << "kanafix-tool: " << command << ": " << message << "\n";
    console.err.flush();
}

// Returns the exit code, so a caller can report and leave in one statement, as RunTool does.
int UsageError(const CommandSpec& command, Console& console, const std::string& problem) {
    PrintError(console, command.name, problem);
    console.err << console.Text(ToolText::TryCommandHelp) << command.name << console.Text(ToolText::TryCommandHelpEnd);
    console.err.flush();
    return kExitUsage;
}

// Asked for anywhere among the options (before "--"), UTF-8 holds for
// every line the tool writes, its usage errors included; as the first
// argument it holds for the command that follows.
static bool AsksForUtf8(const Arguments& args) {
    // Scans the raw arguments because the answer is needed before ParseArguments runs: a problem
    // found there has to be printed in the right encoding already.
    for (const std::string& arg : args) {
        if (arg == "--") {
            return false;
        }
        if (arg == "--utf8") {
            return true;
        }
    }
    return false;
}

// The encoding is settled first, since everything after it may print. Then come the empty command
// line, help and version, and last the commands of the table. A branch that can serve the request
// returns; whatever falls through ends at the unknown-command message.
int RunTool(const Arguments& given, Console& console) {
    if (AsksForUtf8(given)) {
        console.UseUtf8(1);
        console.UseUtf8(2);
    }
    // Drops only a leading --utf8, so that args[0] is the command: {"--utf8", "search"} becomes
    // {"search"}. One further along stays and is accepted through kUtf8Option. The empty test
    // guards given[0].
    const Arguments args(given.begin() + (!given.empty() && given[0] == "--utf8" ? 1 : 0), given.end());
    // Has to come before the plain empty case, which would treat the same command line as a usage
    // error.
    if (args.empty() && console.ownConsole) {
        // Started from Explorer: its console window would close before
        // anything could be read.
        console.out << console.Text(ToolText::OwnConsoleGreeting);
        // Flushed before the wait, or the greeting might still sit in the buffer while the tool
        // waits for a key.
        console.out.flush();
        if (console.waitForKey) {
            console.waitForKey();
        }
        return 0;
    }
    if (args.empty()) {
        console.err << "kanafix-tool: " << console.Text(ToolText::CommandMissing) << "\n"
                    << console.Text(ToolText::TryToolHelp);
        console.err.flush();
        return kExitUsage;
    }
    const std::string& first = args[0];
    if (first == "--help" || first == "-h" || first == "help") {
        // "help search" prints the same as "search --help". A name not in the table leaves the
        // loop without a return and ends at the unknown-command message.
        if (first == "help" && args.size() > 1) {
            for (const CommandSpec& command : Commands()) {
                if (args[1] == command.name) {
                    PrintCommandHelp(command, console);
                    return 0;
                }
            }
        } else {
            PrintToolHelp(console);
            return 0;
        }
    } else if (first == "--version") {
        console.out << "kanafix-tool (Kanafix) " << kKanafixVersion << "\n";
        console.out.flush();
        return 0;
    } else {
        for (const CommandSpec& command : Commands()) {
            if (first != command.name) {
                continue;
            }
            // A copy, because the table is shared and const, and the two options added here belong
            // to this call alone.
            std::vector<OptionSpec> options = command.options;
            options.push_back(kUtf8Option);
            options.push_back(kHelpOption);
            ParsedArguments parsed;
            std::string problem;
            // The command's own name, args[0], is left out of what is parsed.
            if (!ParseArguments(Arguments(args.begin() + 1, args.end()), options, console, parsed,
                                problem)) {
                return UsageError(command, console, problem);
            }
            // JSON is UTF-8 wherever it goes.
            if (parsed.Has("json")) {
                console.UseUtf8(1);
            }
            // Looked at only after a successful parse, so a command line that ParseArguments
            // refuses gives the usage error even with --help in it. Coming before run, it keeps
            // the command from starting.
            if (parsed.Has("help")) {
                PrintCommandHelp(command, console);
                return 0;
            }
            return command.run(parsed, console);
        }
    }
    // args[1] exists in the "help" case, because "help" alone has already returned with the tool's
    // help. For "help foo" the message names foo.
    const std::string& unknown = first == "help" ? args[1] : first;
    console.err << "kanafix-tool: " << console.Text(ToolText::UnknownCommand) << " '" << PrintableText(unknown) << "'\n"
                << console.Text(ToolText::TryToolHelp);
    console.err.flush();
    return kExitUsage;
}

}  // namespace kanafix::tool
