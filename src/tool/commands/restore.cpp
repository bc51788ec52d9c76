// kanafix-tool restore [-n] [-y] [-q] DIR
//
// Puts back the fonts that `revise --backup DIR` kept, as DIR's record lists
// them: each font's original (the earliest of its copies, one per run)
// replaces the installed font it was made from, with its bytes and times
// (to the file system's precision) and the font's recorded owner and mode,
// in one step. A dry run lists the copies it would put back and changes
// nothing. The
// font's folder is reached from the root without following links and must
// be the folder the copy was made from; the copies are reached through DIR
// held open. DIR, its record, the folders below it and each copy must
// belong to this user and be writable by no one else; a set-id mode is never
// given. Only an existing regular file is replaced: a restore never creates
// fonts where there were none. The user's rights are checked first (exit
// 12), and a DIR that cannot be read is told from one that holds no copy.
#include <cstdint>
#include <istream>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "env/environment.h"
#include "otf/limits.h"
#include "platform/platform.h"
#include "platform/same_bytes_check.h"
#include "backup/backup_keeper.h"
#include "tool/report/backup_problem.h"
#include "backup/backup_record.h"
#include "tool/commands/commands.h"
#include "tool/report/file_problem.h"
#include "tool/report/json_report.h"
#include "tool/report/restart_advice.h"
#include "tool/report/step_text.h"
#include "tool/text_format.h"
#include "tool/commands/unattended_run.h"

namespace kanafix::tool {

using backup::BackupEntry;
using backup::KeptFont;
using backup::OpenResolvedFolder;
using backup::ReadBackupRecord;
namespace {

constexpr char kCommand[] = "restore";
constexpr uint32_t kSetIdBits = 06000;

bool Confirm(size_t count, Console& console) {
    console.err << Format(console.Text(ToolText::ConfirmRestore), count);
    console.err.flush();
    std::string answer;
    return std::getline(console.in, answer) && (answer == "y" || answer == "Y" || answer == "yes");
}

// Reads the kept copy of `entry` through the held backup folder; empty
// `reason` when it may be put back.
std::string ReadKeptCopy(platform::OpenFolder& backups, const BackupEntry& entry, std::vector<uint8_t>& bytes,
                         platform::FileAttributes& attributes, const Console& console) {
    // The run's folder (when the copy lies in one), then the copy's own.
    std::vector<std::string> names;
    if (!entry.run.empty()) {
        names.push_back(entry.run);
    }
    names.insert(names.end(), entry.copy.begin(), entry.copy.end() - 1);
    std::unique_ptr<platform::OpenFolder> below;
    platform::OpenFolder* folder = &backups;
    for (const std::string& name : names) {
        below = folder->OpenSubfolder(name);
        if (!below) {
            return console.Text(ToolText::CopyFolderMissing);
        }
        if (!platform::Files().OnlyThisUserMayChange(below->Attributes())) {
            return console.Text(ToolText::CopyFolderWritableByOthers);
        }
        folder = below.get();
    }
    platform::FileFailure failure;
    std::unique_ptr<platform::ReadableFile> file;
    if (folder->OpenFile(entry.copy.back(), file, &failure) != platform::FileStatus::Ok) {
        return console.Text(ToolText::CopyCannotOpen) +
               (failure.Failed() ? " (" + ErrorText(console, failure) + ")" : std::string());
    }
    attributes = file->Attributes();
    if (!platform::Files().OnlyThisUserMayChange(attributes) || (attributes.mode & kSetIdBits) != 0) {
        return console.Text(ToolText::CopyWritableByOthers);
    }
    // Read through the handle just checked, never by its name again.
    if (file->Size() > otf::kLargestFile) {
        return console.Text(ToolText::CopyTooLarge);
    }
    try {
        bytes.resize(static_cast<size_t>(file->Size()));
    } catch (const std::bad_alloc&) {
        return console.Text(ToolText::CopyNoMemory);
    }
    if (!file->ReadAt(0, bytes)) {
        return console.Text(ToolText::CopyUnreadable);
    }
    return {};
}

// Where the copy of `entry` lies below DIR as `given`.
std::string CopyPath(const std::string& given, const BackupEntry& entry) {
    std::string path = entry.run.empty() ? given : platform::JoinPath(given, entry.run);
    for (const std::string& name : entry.copy) {
        path = platform::JoinPath(path, name);
    }
    return path;
}

// Puts one kept copy back; empty when it was, else why not.
std::string PutBack(platform::OpenFolder& backups, const BackupEntry& entry, const Console& console) {
    if ((entry.mode & kSetIdBits) != 0) {
        return console.Text(ToolText::RecordedModeSetId);
    }
    std::vector<uint8_t> bytes;
    platform::FileAttributes copy;
    if (std::string refused = ReadKeptCopy(backups, entry, bytes, copy, console); !refused.empty()) {
        return refused;
    }
    platform::FileFailure failure;
    std::unique_ptr<platform::OpenFolder> folder =
        platform::Files().OpenFolderNoLinks(platform::FolderOf(entry.installed), &failure);
    if (!folder) {
        return console.Text(ToolText::FontFolderBehindLink) +
               (failure.Failed() ? " (" + ErrorText(console, failure) + ")" : std::string());
    }
    if (folder->Identity() != entry.folder) {
        return console.Text(ToolText::FontFolderMoved);
    }
    platform::FileAttributes attributes = copy;
    attributes.owner = entry.owner;
    attributes.group = entry.group;
    attributes.mode = entry.mode;
    platform::SameBytesCheck check(bytes);
    if (folder->InstallFileAs(platform::FileNameOf(entry.installed), bytes, attributes, {}, check, failure) !=
        platform::FileStatus::Ok) {
        const std::string step = StepText(console, failure.step);
        const std::string reason = ErrorText(console, failure);
        return reason.empty() ? step : step + ": " + reason;
    }
    return {};
}

}  // namespace

ExitCode RunRestore(const ParsedArguments& args, Console& console) {
    const CommandSpec& command = CommandNamed(kCommand);
    if (args.operands.size() != 1) {
        return UsageError(command, console, console.Text(ToolText::GiveBackupFolder));
    }
    const std::string& given = args.operands[0];
    const bool dryRun = args.Has("dry-run");
    if (console.json != nullptr) {
        console.json->dryRun = dryRun;
    }
    // Putting fonts back replaces files in the system's and users' folders:
    // refused at once without the rights, before DIR is looked at (as
    // another user DIR would only look unreadable or empty).
    if (env::CheckUserRights() == 0) {
        PrintError(console, kCommand, console.Text(ToolText::RestoreRightsRefusal));
        return ExitCode::NoRights;
    }
    if (!platform::Files().FolderDevice(given)) {
        return UsageError(command, console, "'" + PrintableText(given) + "': " + ReadProblem(console, given));
    }
    platform::FileFailure failure;
    std::unique_ptr<platform::OpenFolder> backups = OpenResolvedFolder(given, failure);
    std::string refused;
    if (!backups) {
        refused = ErrorText(console, failure);
    } else if (!platform::Files().OnlyThisUserMayChange(backups->Attributes())) {
        refused = console.Text(ToolText::WritableByOthers);
    }
    // A folder that cannot be listed would look as if it held no record.
    if (refused.empty() && !backups->List()) {
        refused = console.Text(ToolText::BackupFolderNotListed);
    }
    std::vector<BackupEntry> entries;
    std::vector<std::string> leftOut;  // entry files a stopped run left unfinished
    if (refused.empty()) {
        refused = RecordProblem(ReadBackupRecord(*backups, entries, failure, &leftOut), failure, console);
    }
    for (const std::string& name : leftOut) {
        console.err << "kanafix-tool: " << kCommand << ": "
                    << Format(console.Text(ToolText::BackupEntryLeftOut), PrintableText(given).c_str(),
                              PrintableText(name).c_str());
    }
    if (!refused.empty()) {
        PrintError(console, kCommand,
                   Format(console.Text(ToolText::NothingPutBack), PrintableText(given).c_str(), refused.c_str()));
        return ExitCode::NotInstalled;
    }
    if (entries.empty()) {
        PrintError(console, kCommand, Format(console.Text(ToolText::NoKeptFont), PrintableText(given).c_str()));
        return ExitCode::NoFontsFound;
    }
    // Each font's original: the earliest of its copies.
    const std::vector<KeptFont> fonts = backup::OriginalCopies(entries);
    const bool quiet = args.Has("quiet");
    for (const KeptFont& font : fonts) {
        const BackupEntry& entry = font.original;
        const std::string copy = CopyPath(given, entry);
        if (!quiet) {
            console.out << PrintableText(entry.installed) << "\n";
            if (dryRun) {
                const std::string run = entry.run.empty()
                                            ? console.Text(ToolText::RestoreCopyBeforeRuns)
                                            : Format(console.Text(ToolText::RestoreCopyOfRun), entry.run.c_str());
                console.out << Format(console.Text(ToolText::RestoreFromCopy), PrintableText(copy).c_str(),
                                      run.c_str(), font.copies);
            }
        }
        if (console.json != nullptr) {
            JsonFont& json = console.json->fonts.emplace_back();
            json.path = entry.installed;
            json.status = dryRun ? "would-restore" : "untouched";
            JsonKeptCopy& kept = json.keptCopy.emplace();
            kept.path = copy;
            if (!entry.run.empty()) {
                kept.run = entry.run;
            }
            kept.copies = font.copies;
        }
    }
    if (console.json != nullptr) {
        JsonCounts& counts = console.json->counts;
        counts.found = fonts.size();
        counts.untouched = fonts.size();
        counts.failed = 0;
        counts.restored = 0;
    }
    console.out.flush();
    if (dryRun) {
        console.err << Format(console.Text(ToolText::RestoreDryRunResult), fonts.size());
        console.err.flush();
        return ExitCode::Success;
    }
    if (!args.Has("yes")) {
        if (!console.inputIsTerminal) {
            console.err << console.Text(ToolText::NoTerminalNoYes);
            return ExitCode::NotConfirmed;
        }
        if (!Confirm(fonts.size(), console)) {
            console.err << console.Text(ToolText::NothingChanged);
            return ExitCode::NotConfirmed;
        }
    }

    size_t restored = 0;
    for (size_t i = 0; i < fonts.size(); ++i) {
        const BackupEntry& entry = fonts[i].original;
        const std::string problem = PutBack(*backups, entry, console);
        if (console.json != nullptr) {
            console.json->fonts[i].status = problem.empty() ? "restored" : "failed";
            if (!problem.empty()) {
                console.json->fonts[i].reason = problem;
            }
        }
        if (problem.empty()) {
            ++restored;
            if (!quiet) {
                console.err << console.Text(ToolText::RestoredFont) << PrintableText(entry.installed) << "\n";
            }
        } else {
            PrintError(
                console, kCommand,
                Format(console.Text(ToolText::CannotPutBack), PrintableText(entry.installed).c_str(), problem.c_str()));
        }
    }
    const size_t failed = fonts.size() - restored;
    if (console.json != nullptr) {
        JsonCounts& counts = console.json->counts;
        counts.untouched = 0;
        counts.failed = failed;
        counts.restored = restored;
    }
    console.err << Format(console.Text(ToolText::RestoreResult), restored, failed);
    if (restored > 0 && !quiet) {
        console.err << RestartAdvice(console, true);
    }
    console.err.flush();
    return failed == 0 ? ExitCode::Success : ExitCode::NotInstalled;
}

}  // namespace kanafix::tool
