// The table of subcommands, the help texts made from it, and the dispatch
// of a command line to one command.
#include <ostream>
#include <string>

#include "tool/commands.h"
#include "tool/text_format.h"
#include "tool/version.h"

namespace kanafix::tool {
namespace {

constexpr OptionSpec kHelpOption{"help", 'h', nullptr, "show this help and exit",
                                 "このヘルプを表示して終了します"};
constexpr OptionSpec kHostOption{
    "host", 0, "DIR", "take the revision files from DIR instead of the host folder beside the tool",
    "改訂ファイルを、このツールの横の host フォルダではなく DIR から読みます"};
constexpr OptionSpec kJsonOption{"json", 0, nullptr, "report as JSON on standard output",
                                 "結果を JSON で標準出力に出します"};
constexpr OptionSpec kProgressOption{"progress", 0, nullptr, "show progress on standard error",
                                     "進行状況を標準エラー出力に表示します"};
#ifdef _WIN32
constexpr OptionSpec kUtf8Option{"utf8", 0, nullptr,
                                 "write UTF-8 to a file or pipe instead of the console's or system's code page",
                                 "ファイルやパイプへの出力を、コンソールやシステムのコードページではなく "
                                 "UTF-8 で書きます"};
#else
constexpr OptionSpec kUtf8Option{"utf8", 0, nullptr,
                                 "write UTF-8 (always so here; for scripts shared with Windows)",
                                 "UTF-8 で書きます (ここでは常にそうです。Windows と共用のスクリプト向け)"};
#endif
constexpr OptionSpec kQuietOption{"quiet", 'q', nullptr, "print nothing but errors and the result",
                                  "エラーと結果以外は何も表示しません"};

// The rights a change of installed fonts needs, what an exact copy keeps,
// and the example paths, in the terms of the system the tool is built for.
#ifdef _WIN32
#define KANAFIX_RIGHTS "administrator rights"
#define KANAFIX_RIGHTS_JA "管理者権限"
#define KANAFIX_KEPT "bytes, attributes and times"
#define KANAFIX_KEPT_JA "内容、属性、時刻"
#define KANAFIX_SUDO ""
#define KANAFIX_FONTS "C:\\Windows\\Fonts"
#define KANAFIX_BACKUPS "C:\\KanafixBackup"
#define KANAFIX_HOST ".\\host"
#define KANAFIX_SEP "\\"
#define KANAFIX_OTHER_FONTS "D:\\Fonts"
#else
#define KANAFIX_RIGHTS "root"
#define KANAFIX_RIGHTS_JA "root 権限"
#define KANAFIX_KEPT "bytes, mode, owner and times"
#define KANAFIX_KEPT_JA "内容、モード、所有者、時刻"
#define KANAFIX_SUDO "sudo "
#define KANAFIX_FONTS "/usr/share/fonts"
#define KANAFIX_BACKUPS "/var/backups/kanafix"
#define KANAFIX_HOST "./host"
#define KANAFIX_SEP "/"
#define KANAFIX_OTHER_FONTS "/usr/local/share/fonts"
#endif

std::vector<CommandSpec> MakeCommands() {
    return {
        {"inspect", "FONT", "Show the offset table, the table directory with a check of every stored "
                            "checksum, the head fontRevision, the fifth name record and whether the "
                            "serial (record 13) strings are present. Exits with 3 when a stored "
                            "checksum does not match, 1 when the font cannot be used.",
         "オフセットテーブル、テーブルディレクトリ (格納されたチェックサムの検査つき)、head の "
         "fontRevision、5 番目の name レコード、シリアル (レコード 13) の有無を表示します。"
         "チェックサムが一致しないときは 3、使えないフォントは 1 で終了します。",
         {kJsonOption},
#ifdef _WIN32
         "kanafix-tool inspect C:\\Windows\\Fonts\\N-QRZTorivane-Regular.otf",
#else
         "kanafix-tool inspect /usr/share/fonts/opentype/N-QRZTorivane-Regular.otf",
#endif
         RunInspect},
        {"probe", "REVISION",
         "Show a revision file's font name, version limit, table count and new font size, after "
         "checking that the engine can read the whole file.",
         "改訂ファイル全体が読めることを確かめ、フォント名、版の上限、テーブル数、改訂後の大きさを"
         "表示します。",
         {},
         "kanafix-tool probe " KANAFIX_HOST KANAFIX_SEP "N-QRZTorivane-Regular.bin",
         RunProbe},
        {"apply", "FONT REVISION",
         "Revise one font with one revision file into OUT, without touching FONT. The exit code is "
         "the engine's status.",
         "1 つのフォントを 1 つの改訂ファイルで改訂し、OUT に書きます。FONT は変更しません。"
         "終了コードはエンジンの結果です。",
         {{"output", 'o', "OUT", "write the revised font to OUT (required)",
           "改訂したフォントを OUT に書きます (必須)"},
          kProgressOption},
         "kanafix-tool apply N-QRZTorivane-Regular.otf " KANAFIX_HOST KANAFIX_SEP "N-QRZTorivane-Regular.bin -o revised.otf",
         RunApply},
        {"search", "[ROOT]...",
         "List the installed fonts that can be revised, one path a line, in the order found. "
         "Without ROOT every fixed drive is searched.",
         "改訂できるインストール済みフォントを、見つかった順に 1 行に 1 つ表示します。"
         "ROOT がなければ、すべての固定ドライブを検索します。",
         {kHostOption, kJsonOption, kProgressOption, kQuietOption},
         "kanafix-tool search --host " KANAFIX_HOST " " KANAFIX_FONTS " " KANAFIX_OTHER_FONTS,
         RunSearch},
        {"revise", "[ROOT]...",
         "Do the wizard's whole job without a window: check the system and the rights, search "
         "every fixed drive (or only ROOT...), list the fonts found and revise them one after the "
         "other. Needs " KANAFIX_RIGHTS ", except for --dry-run.",
         "ウィザードの仕事をウィンドウなしで行います: システムと権限を確認し、すべての固定ドライブ "
         "(または ROOT だけ) を検索し、見つかったフォントを表示して順に改訂します。--dry-run "
         "以外は " KANAFIX_RIGHTS_JA "が必要です。",
         {{"dry-run", 'n', nullptr,
           "build and verify every revised font in a temporary file only; changes nothing",
           "改訂したフォントを一時ファイルにだけ作って検証します。何も変更しません"},
          {"yes", 'y', nullptr, "do not ask before revising", "改訂の前に確認しません"},
          {"backup", 0, "DIR",
           "keep a copy of each font under DIR before it is replaced (see restore)",
           "置き換える前に、各フォントの写しを DIR の下に残します (restore を参照)"},
          kHostOption, kJsonOption, kQuietOption},
         KANAFIX_SUDO "kanafix-tool revise --yes --backup " KANAFIX_BACKUPS " " KANAFIX_FONTS,
         RunRevise},
        {"build", "OLD NEW",
         "Make the revision file that turns the installed font OLD into the revised font NEW. The "
         "file is written only after the engine has turned OLD into NEW with it.",
         "インストール済みのフォント OLD を改訂後のフォント NEW にする改訂ファイルを作ります。"
         "エンジンがそれで OLD を NEW にできたときだけ書きます。",
         {{"output", 'o', "REVISION", "write the revision file to REVISION (required)",
           "改訂ファイルを REVISION に書きます (必須)"},
          {"name", 0, "TEXT", "the font name to match (default: NEW's fifth name record)",
           "照合するフォント名 (既定値: NEW の 5 番目の name レコード)"},
          {"limit", 0, "X.Y|0xHEX", "the highest fontRevision to revise (default: OLD's)",
           "改訂する fontRevision の上限 (既定値: OLD の値)"}},
         "kanafix-tool build old" KANAFIX_SEP "N-QRZTorivane-Regular.otf new" KANAFIX_SEP "N-QRZTorivane-Regular.otf "
         "-o " KANAFIX_HOST KANAFIX_SEP "N-QRZTorivane-Regular.bin",
         RunBuild},
        {"restore", "DIR",
         "Put back the fonts that revise --backup DIR kept, each replacing the installed font "
         "atomically with its " KANAFIX_KEPT ". Needs " KANAFIX_RIGHTS ".",
         "revise --backup DIR が残したフォントを元に戻します。各フォントは、" KANAFIX_KEPT_JA
         "ごと、一度に置き換えます。" KANAFIX_RIGHTS_JA "が必要です。",
         {{"yes", 'y', nullptr, "do not ask before restoring", "元に戻す前に確認しません"}, kQuietOption},
         KANAFIX_SUDO "kanafix-tool restore --yes " KANAFIX_BACKUPS,
         RunRestore},
    };
}

void PrintOptionLine(std::ostream& out, const OptionSpec& option, const Console& console) {
    std::string left = option.shortName != 0 ? std::string("  -") + option.shortName + ", " : "      ";
    left += std::string("--") + option.longName;
    if (option.valueName != nullptr) {
        left += std::string("=") + option.valueName;
    }
    out << left;
    constexpr size_t kColumn = 26;
    if (left.size() + 2 > kColumn) {
        out << "\n" << std::string(kColumn, ' ');
    } else {
        out << std::string(kColumn - left.size(), ' ');
    }
    out << console.Text(option.helpEnglish, option.helpJapanese) << "\n";
}

void PrintCommandHelp(const CommandSpec& command, Console& console) {
    std::ostream& out = console.out;
    out << console.Text(ToolText::UsageWord) << "kanafix-tool " << command.name << " "
        << console.Text(ToolText::OptionPlaceholder) << command.operands << "\n"
        << console.Text(command.summaryEnglish, command.summaryJapanese) << "\n\n"
        << console.Text(ToolText::OptionsHeading);
    for (const OptionSpec& option : command.options) {
        PrintOptionLine(out, option, console);
    }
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
        left += std::string(left.size() < 12 ? 12 - left.size() : 1, ' ');
        std::string summary = console.Text(command.summaryEnglish, command.summaryJapanese);
        // The first sentence is the overview line.
        const size_t stop = summary.find(console.Japanese() ? "。" : ". ");
        if (stop != std::string::npos) {
            summary.resize(stop + (console.Japanese() ? 3 : 1));
        }
        out << left << summary << "\n";
    }
    out << "\n" << console.Text(ToolText::OptionsHeading);
    PrintOptionLine(out, kHelpOption, console);
    PrintOptionLine(out, {"version", 0, nullptr, "show the version and exit", "版を表示して終了します"},
                    console);
    out << "\n"
        << console.Text(ToolText::HelpExitCodes) << console.Text(ToolText::ExampleHeading)
        << "  " KANAFIX_SUDO "kanafix-tool revise --dry-run\n";
    out.flush();
}

}  // namespace

const std::vector<CommandSpec>& Commands() {
    static const std::vector<CommandSpec> commands = MakeCommands();
    return commands;
}

const CommandSpec& CommandNamed(const char* name) {
    for (const CommandSpec& command : Commands()) {
        if (std::string(command.name) == name) {
            return command;
        }
    }
    return Commands().front();  // not reached: every caller names a command of the table
}

void PrintError(Console& console, const char* command, const std::string& message) {
    console.err << "kanafix-tool: " << command << ": " << message << "\n";
    console.err.flush();
}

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

int RunTool(const Arguments& given, Console& console) {
    if (AsksForUtf8(given)) {
        console.UseUtf8(1);
        console.UseUtf8(2);
    }
    const Arguments args(given.begin() + (!given.empty() && given[0] == "--utf8" ? 1 : 0), given.end());
    if (args.empty() && console.ownConsole) {
        // Started from Explorer: its console window would close before
        // anything could be read.
        console.out << console.Text(ToolText::OwnConsoleGreeting);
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
            std::vector<OptionSpec> options = command.options;
            options.push_back(kUtf8Option);
            options.push_back(kHelpOption);
            ParsedArguments parsed;
            std::string problem;
            if (!ParseArguments(Arguments(args.begin() + 1, args.end()), options, console, parsed,
                                problem)) {
                return UsageError(command, console, problem);
            }
            // JSON is UTF-8 wherever it goes.
            if (parsed.Has("json")) {
                console.UseUtf8(1);
            }
            if (parsed.Has("help")) {
                PrintCommandHelp(command, console);
                return 0;
            }
            return command.run(parsed, console);
        }
    }
    const std::string& unknown = first == "help" ? args[1] : first;
    console.err << "kanafix-tool: " << console.Text(ToolText::UnknownCommand) << " '" << PrintableText(unknown) << "'\n"
                << console.Text(ToolText::TryToolHelp);
    console.err.flush();
    return kExitUsage;
}

}  // namespace kanafix::tool
