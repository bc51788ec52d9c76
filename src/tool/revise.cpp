// kanafix-tool revise [-n] [-y] [--backup DIR] [--host DIR] [--exclude PATTERN]... [-x] [--json] [-q] [-v]
//                     [ROOT...]
#include "tool/commands.h"
#include "tool/unattended_run.h"

namespace kanafix::tool {

// Turns the parsed arguments into options and leaves the run to RunUnattended, whose result is
// returned unchanged.
int RunRevise(const ParsedArguments& args, Console& console) {
    UnattendedOptions options;
    options.hostFolder = args.Value("host").value_or("");
    options.dryRun = args.Has("dry-run");
    options.assumeYes = args.Has("yes");
    options.json = args.Has("json");
    options.quiet = args.Has("quiet");
    options.backupFolder = args.Value("backup").value_or("");
    options.roots = args.operands;
    // value_or makes an absent option and an empty value look alike, so Has tells them apart:
    // `--host ""` is refused here instead of running as if no host was given.
    if (args.Has("host") && options.hostFolder.empty()) {
        return UsageError(CommandNamed("revise"), console,
                          console.Text(ToolText::HostNeedsFolder));
    }
    if (args.Has("backup") && options.backupFolder.empty()) {
        return UsageError(CommandNamed("revise"), console,
                          console.Text(ToolText::BackupNeedsFolder));
    }
    // Zero means the scope was read into `options`; another value ends the command before the run
    // starts.
    if (const int problem = ReadSearchScope(args, CommandNamed("revise"), options, console); problem != 0) {
        return problem;
    }
    return RunUnattended(options, console);
}

}  // namespace kanafix::tool
