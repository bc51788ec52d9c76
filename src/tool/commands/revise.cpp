// kanafix-tool revise [-n] [-y] [--backup DIR] [--host DIR] [--exclude PATTERN]... [-x] [--json] [--progress]
//                     [-q] [-v] [ROOT...]
#include <memory>
#include <optional>
#include <string>

#include "platform/paths.h"
#include "platform/platform.h"
#include "backup/backup_keeper.h"
#include "tool/report/backup_problem.h"
#include "tool/commands/commands.h"
#include "tool/report/file_problem.h"
#include "tool/text_format.h"
#include "tool/commands/unattended_run.h"

namespace kanafix::tool {

using backup::OpenResolvedFolder;
namespace {

constexpr char kCommand[] = "revise";

// Why the backups could not be kept below `given`, asked before anything is
// searched (a dry run asks too): the folder, or the nearest folder above it
// that exists (the missing ones are made when the first copy is kept), must
// be a folder this run may write in. Empty when it may.
std::string BackupFolderProblem(const Console& console, const std::string& given) {
    // A root ends the climb ("C:\X" lies in "C:\", not in drive C's current folder).
    std::string existing = platform::WithoutTrailingSeparators(given);
    while (!platform::Files().ResolvePath(existing)) {
        const std::string parent = platform::WithoutTrailingSeparators(platform::FolderOf(existing));
        if (parent == existing || existing.size() <= platform::RootLength(existing)) {
            return ReadProblem(console, given);
        }
        existing = parent.empty() ? "." : parent;
    }
    platform::FileFailure failure;
    const std::unique_ptr<platform::OpenFolder> folder = OpenResolvedFolder(existing, failure);
    if (!folder) {
        const std::string reason = ErrorText(console, failure);
        return reason.empty() ? std::string(console.Text(ToolText::BackupNotFolder)) : reason;
    }
    if (!folder->MayCreateFiles(&failure)) {
        return std::string(console.Text(ToolText::BackupNotWritable)) +
               (failure.error != platform::FileError::None ? " (" + ErrorText(console, failure) + ")" : "");
    }
    return {};
}

}  // namespace

ExitCode RunRevise(const ParsedArguments& args, Console& console) {
    const CommandSpec& command = CommandNamed(kCommand);
    UnattendedOptions options;
    options.hostFolder = args.Value("host").value_or("");
    options.dryRun = args.Has("dry-run");
    options.assumeYes = args.Has("yes");
    options.json = args.Has("json");
    options.quiet = args.Has("quiet");
    options.backupFolder = args.Value("backup").value_or("");
    options.allowOlderRelease = args.Has("allow-older-release");
    options.roots = args.operands;
    if (args.Has("host") && options.hostFolder.empty()) {
        return UsageError(command, console, console.Text(ToolText::HostNeedsFolder));
    }
    if (args.Has("host") && !platform::Files().FolderDevice(options.hostFolder)) {
        return UsageError(command, console,
                          "'" + PrintableText(options.hostFolder) + "': " + ReadProblem(console, options.hostFolder));
    }
    if (args.Has("backup") && options.backupFolder.empty()) {
        return UsageError(command, console, console.Text(ToolText::BackupNeedsFolder));
    }
    if (!options.backupFolder.empty()) {
        std::string problem = BackupFolderProblem(console, options.backupFolder);
        // A record that cannot take more entries stops the run before it
        // starts, never at its first font.
        if (problem.empty()) {
            problem = BackupRecordRefusal(options.backupFolder, console);
        }
        if (!problem.empty()) {
            return UsageError(command, console, "'" + PrintableText(options.backupFolder) + "': " + problem);
        }
    }
    if (const ExitCode problem = ReadSearchScope(args, CommandNamed("revise"), options, console); problem != ExitCode::Success) {
        return problem;
    }
    return RunUnattended(options, console);
}

}  // namespace kanafix::tool
