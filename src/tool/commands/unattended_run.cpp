#include "tool/commands/unattended_run.h"

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "catalog/revision_catalog.h"
#include "manifest/release_record.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "revise/font_reviser.h"
#include "run/closing_message.h"
#include "run/revision_run.h"
#include "texts/string_table.h"
#include "backup/backup_keeper.h"
#include "backup/backup_paths.h"
#include "tool/commands/commands.h"
#include "tool/commands/empty_catalogue.h"
#include "tool/commands/host_trust.h"
#include "tool/report/revision_fault_text.h"
#include "tool/report/file_problem.h"
#include "tool/report/passed_over.h"
#include "tool/report/progress_printer.h"
#include "tool/report/run_report.h"
#include "tool/report/search_progress.h"
#include "tool/text_format.h"

namespace kanafix::tool {

using backup::BackupKeeper;
using backup::BackupPathFor;
namespace {

constexpr char kCommand[] = "revise";

// The wizard's texts use "\r\n"; a terminal wants "\n".
std::string ForConsole(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    return text;
}

// The wizard's message `id` in the console's language.
std::string WizardText(const Console& console, int id, const std::string& argument = "") {
    return ForConsole(texts::FormatStringTableText(id, console.language, argument));
}

bool Confirm(size_t count, Console& console) {
    console.err << Format(console.Text(ToolText::ConfirmRevise), count);
    console.err.flush();
    std::string answer;
    if (console.waitForAnswer && !console.waitForAnswer()) {
        return false;  // stopped while waiting
    }
    if (!std::getline(console.in, answer)) {
        return false;
    }
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES";
}

// Why the catalogue is empty, then the wizard's statement that the revision
// stops.
void ReportNoRevisionFile(const catalog::RevisionCatalog& catalogue, Console& console) {
    ReportEmptyCatalogue(catalogue, kCommand, console);
    console.err << WizardText(console, 112) << "\n";
}

// Says why the copy of `fontPath` could not be kept in the run's folder `runFolder`.
void ReportBackupFailure(const std::string& runFolder, const std::string& fontPath,
                         const platform::FileFailure& failure, Console& console) {
    const std::string reason = ErrorText(console, failure);
    PrintError(console, kCommand,
               Format(console.Text(ToolText::CannotBackUp),
                      PrintableText(fontPath).c_str(), PrintableText(BackupPathFor(runFolder, fontPath)).c_str(),
                      reason.empty() ? console.Text(ToolText::Failed) : reason.c_str()));
}

// Why a found font was skipped, for its message.
std::string ChangeReason(const Console& console, revise::ChangedSinceSearch changed,
                         const platform::FileFailure& failure) {
    std::string reason;
    switch (changed) {
        case revise::ChangedSinceSearch::Replaced:
            reason = console.Text(ToolText::ReplacedAfterSearch);
            break;
        case revise::ChangedSinceSearch::NoLongerEligible:
            reason = console.Text(ToolText::NoLongerEligible);
            break;
        case revise::ChangedSinceSearch::CannotOpen:
        default:
            reason = console.Text(ToolText::NotOpenedAfterSearch);
            break;
    }
    if (failure.error != platform::FileError::None) {
        reason += " (" + ErrorText(console, failure) + ")";
    }
    return reason;
}

// The refusals of the run's preparation, as the wizard makes them: the
// message and the exit code.
ExitCode ReportRefusal(run::Refusal refusal, const catalog::RevisionCatalog& catalogue, Console& console) {
    switch (refusal) {
        case run::Refusal::VersionQueryFailed:
            console.err << WizardText(console, 109) << "\n";
            return ExitCode::VersionQueryFailed;
        case run::Refusal::UnsupportedSystem:
            console.err << WizardText(console, 110) << "\n";
            return ExitCode::UnsupportedSystem;
        case run::Refusal::NoRights:
            console.err << console.Text(ToolText::RightsRefusal) << "\n";
            return ExitCode::NoRights;
        case run::Refusal::NoRevisionFiles:
        case run::Refusal::NotStarted:  // the tool approves every start
        case run::Refusal::None:
        default:
            // A host folder refused for its manifest has its own code.
            if (ReportRefusedHost(catalogue, kCommand, console)) {
                console.err << WizardText(console, 112) << "\n";
                return ExitCode::HostRefused;
            }
            ReportNoRevisionFile(catalogue, console);
            return ExitCode::NoRevisionFiles;
    }
}

// The tool's side of the run: the search's and the engine's progress on the
// printer, the backups, and each font's result in the report.
class ToolRunObserver : public run::RunObserver {
public:
    ToolRunObserver(const UnattendedOptions& options, Console& console, ProgressPrinter& printer,
                    SearchProgress& search, RunReport& report)
        : options_(options), console_(console), printer_(printer), search_(search), report_(report) {}

    // Each font is kept below the backup folder before it is replaced.
    void KeepCopiesWith(BackupKeeper* keeper) { keeper_ = keeper; }

    int OnSearchProgress(const catalog::SearchEvent& event) override { return ReportSearchProgress(event, &search_); }

    void OnFontStart(size_t /*index*/) override { backupFailed_ = false; }
    int OnFontProgress(const revise::ProgressEvent& event) override {
        printer_.Report(event);
        return platform::Process().InterruptRequested() ? 1 : 0;
    }
    // The copy is made from the bytes the engine read, through the folder it
    // holds: always a copy of the very file it replaces.
    bool KeepsCopies() const override { return keeper_ != nullptr; }
    bool KeepCopy(const revise::InstalledCopy& installed, platform::FileFailure& failure) override {
        backupFailed_ = !keeper_->Keep(installed, failure);
        return !backupFailed_;
    }
    void OnFontEnd(size_t index, const run::FontResult& result) override {
        if (backupFailed_) {
            printer_.Clear();
            ReportBackupFailure(keeper_->RunFolder(), search_.catalogue.FoundFontAt(index).path, result.failure,
                                console_);
        }
        printer_.Clear();
        report_.Tried(index, result);
        if (result.passedOver) {
            report_.Skipped(index, ChangeReason(console_, result.changed, result.failure));
            return;
        }
        // A revision file or result that is not what the signed manifest
        // pins: said with its reason (the closing statement is the wizard's).
        // A revision file not as listed is named itself, never the font, and
        // counts among the host folder's problems.
        platform::FileFailure failure = result.failure;
        if (result.fault == revise::RevisionFault::NotAsSigned ||
            result.fault == revise::RevisionFault::ResultNotAsSigned) {
            const catalog::FoundFont& font = search_.catalogue.FoundFontAt(index);
            const catalog::RevisionEntry* entry = search_.catalogue.FindEntryForFont(font);
            const bool fileNotAsListed = result.fault == revise::RevisionFault::NotAsSigned && entry != nullptr;
            const std::string named = fileNotAsListed ? entry->revisionPath : std::string(font.path);
            failure.reason = RevisionFaultText(console_, result.fault);
            failure.ownReason = platform::FileReason::None;
            PrintError(console_, kCommand, "'" + PrintableText(named) + "': " + failure.reason);
            if (fileNotAsListed) {
                report_.AddHostProblem({named, "not-as-listed", failure.reason});
            }
        }
        if (result.alreadyRevised) {
            report_.FoundAlreadyRevised(index);
            return;
        }
        // A stop that came after the font was replaced ends the run, but the
        // font is revised on disk and is reported so.
        const revise::RevisionStatus status =
            result.status == revise::kStatusStopped && result.replaced ? revise::kStatusOk : result.status;
        report_.Done(index, status, failure, result.replacedAtRestart);
        if (status != revise::kStatusOk && status != revise::kStatusStopped) {
            // The run goes on: the font's own message now (a failed backup
            // has said why already).
            report_.FontFailed(index, backupFailed_ ? "" : FailureMessage(index, result), FaultReason(result));
        }
    }

private:
    // The wizard's closing message for the font's status, except that a
    // font that was read but does not fit its revision file says so.
    std::string FailureMessage(size_t index, const run::FontResult& result) const {
        const catalog::FoundFont& font = search_.catalogue.FoundFontAt(index);
        if (result.status == revise::kStatusFontUnusable && result.fault != revise::RevisionFault::None) {
            return Format(console_.Text(ToolText::InstalledFontDoesNotFit), PrintableText(font.path).c_str(),
                          RevisionFaultText(console_, result.fault));
        }
        const catalog::RevisionEntry* entry = search_.catalogue.FindEntryForFont(font);
        const run::ClosingMessage message =
            run::ChooseClosingMessage(result.status, font.path, entry != nullptr ? entry->revisionPath : "");
        return WizardText(console_, message.stringId, PrintableText(message.argument));
    }
    // Why the revision file did not fit, as one clause (empty when the
    // engine named no fault).
    std::string FaultReason(const run::FontResult& result) const {
        const char* text = RevisionFaultText(console_, result.fault);
        return text != nullptr ? text : "";
    }

    const UnattendedOptions& options_;
    Console& console_;
    ProgressPrinter& printer_;
    SearchProgress& search_;
    RunReport& report_;
    BackupKeeper* keeper_ = nullptr;
    bool backupFailed_ = false;
};

// True when `path` (its trailing separators aside) is a symbolic link, as
// its folder lists it.
bool IsLink(const std::string& given) {
    const std::string path = platform::WithoutTrailingSeparators(given);
    const std::string name = platform::FileNameOf(path);
    std::string folder = platform::FolderOf(path);
    if (name.empty()) {
        return false;
    }
    std::unique_ptr<platform::FolderListing> listing = platform::Files().ListFolder(folder.empty() ? "." : folder);
    platform::FolderEntry entry;
    while (listing && listing->Next(entry)) {
        if (entry.name == name) {
            return entry.type == platform::EntryType::Link;
        }
    }
    return false;
}

}  // namespace

ExitCode ReadSearchScope(const ParsedArguments& args, const CommandSpec& command, UnattendedOptions& options,
                         Console& console) {
    options.excludePatterns = args.Values("exclude");
    options.oneFileSystem = args.Has("one-file-system");
    options.verbose = args.Has("verbose");
    for (const std::string& pattern : options.excludePatterns) {
        if (pattern.empty()) {
            return UsageError(command, console, console.Text(ToolText::ExcludeNeedsPattern));
        }
    }
    if (options.oneFileSystem && options.roots.empty()) {
        return UsageError(command, console, console.Text(ToolText::OneFileSystemNeedsRoot));
    }
    // A root that is itself a link is refused: the search below a root
    // follows no link, and resolving the root silently would search a
    // folder the user did not name.
    for (const std::string& root : options.roots) {
        if (IsLink(root)) {
            const std::optional<std::string> target = platform::Files().ResolvePath(root);
            return UsageError(command, console,
                              Format(console.Text(ToolText::RootIsLink), PrintableText(root).c_str(),
                                     target ? PrintableText(*target).c_str() : "?"));
        }
    }
    return ExitCode::Success;
}

ExitCode RunUnattended(const UnattendedOptions& options, Console& console) {
    // Ctrl-C becomes a stop request, answered like the wizard's stop button.
    platform::Process().CatchInterrupt();

    for (const std::string& root : options.roots) {
        if (!platform::Files().FolderDevice(root)) {
            return UsageError(CommandNamed(kCommand), console,
                              "'" + PrintableText(root) + "': " + ReadProblem(console, root));
        }
    }

    run::RunOptions runOptions;
    runOptions.hostFolder = options.hostFolder;
    runOptions.dryRun = options.dryRun;
    runOptions.search.recordPassedOver = true;
    runOptions.passOverChangedFonts = true;
    runOptions.goOnPastFailures = true;
    runOptions.search.scope = {options.excludePatterns, options.oneFileSystem};
    runOptions.releasePolicy.allowOlderRelease = options.allowOlderRelease;
    run::RevisionRun revisionRun(runOptions);

    // Catalogue first, then the checks, as the wizard does.
    RunReport report(console, options);
    ProgressPrinter printer(console, options.quiet);
    catalog::RevisionCatalog& catalogue = revisionRun.LoadCatalogue();
    ReportHostTrust(catalogue, kCommand, console);
    report.SetHostTrust(catalogue.HostReport().trust);
    report.SetHostProblems(HostFolderProblems(catalogue, console));
    SearchProgress search{console, printer, catalogue};
    ToolRunObserver observer(options, console, printer, search, report);
    const run::Refusal refusal = revisionRun.Prepare(observer);
    if (refusal != run::Refusal::None) {
        return report.RefusedBeforeSearch(ReportRefusal(refusal, catalogue, console));
    }

    // One run at a time on the machine (the wizard included). A dry run
    // changes nothing and takes no lock.
    if (!options.dryRun) {
        platform::FileFailure lockFailure;
        const platform::LockStatus locked = revisionRun.ClaimRunLock(lockFailure);
        if (locked == platform::LockStatus::HeldElsewhere) {
            console.err << console.Text(ToolText::AnotherRunInProgress);
            return report.RefusedBeforeSearch(ExitCode::AnotherRun);
        }
        if (locked == platform::LockStatus::Unavailable) {
            console.err << console.Text(ToolText::RunWithoutLock) << lockFailure.ReasonIn(console.language)
                        << console.Text(ToolText::RunWithoutLockEnd);
        }
    }

    if (options.dryRun || options.verbose) {
        report.PrintScope(options);
    }
    const catalog::SearchResult& searchResult = revisionRun.Search(options.roots, observer);
    printer.Clear();
    if (platform::Process().InterruptRequested()) {
        console.err << WizardText(console, 106) << "\n";
        return report.Refused(ExitCode::Stopped);
    }

    const size_t count = catalogue.FoundFontCount();
    for (size_t i = 0; i < count; ++i) {
        const catalog::FoundFont& font = catalogue.FoundFontAt(i);
        report.AddFound(font.path, font.entry, font.folder);
    }
    ReportPassedOver(catalogue, searchResult, console, report);
    if (count == 0) {
        report.PrintPassedOver();
        // What could not be read may hold a font that needs the revision:
        // that is no "nothing to do".
        if (report.HasUnreadable()) {
            console.err << WizardText(console, 108) << "\n";
            return report.Refused(ExitCode::UnreadableCandidates);
        }
        // Nothing left to revise is success, as schedulers and playbooks
        // read it; quiet, it says nothing at all.
        if (!options.quiet) {
            console.err << console.Text(ToolText::NothingLeftToRevise);
        }
        return report.Refused(ExitCode::Success);
    }
    if (!options.json && !options.quiet) {  // quiet: only errors and the result line
        for (size_t i = 0; i < count; ++i) {
            console.out << PrintableText(catalogue.FoundFontAt(i).path) << "\n";
        }
        console.out.flush();
    }

    if (!options.dryRun && !options.assumeYes) {
        if (!console.inputIsTerminal) {
            console.err << console.Text(ToolText::NoTerminalNoYes);
            return report.Refused(ExitCode::NotConfirmed);
        }
        const bool confirmed = Confirm(count, console);
        // A stop while the question waits: every found font is as it was.
        if (platform::Process().InterruptRequested()) {
            console.err << "\n";
            return report.Finish(revise::kStatusStopped, WizardText(console, 106));
        }
        if (!confirmed) {
            console.err << console.Text(ToolText::NothingChanged);
            return report.Refused(ExitCode::NotConfirmed);
        }
    }

    std::optional<BackupKeeper> keeper;
    if (!options.backupFolder.empty() && !options.dryRun) {
        keeper.emplace(options.backupFolder);
        observer.KeepCopiesWith(&*keeper);
    }
    const run::Outcome outcome = revisionRun.Revise(observer);
    if (outcome.releaseNotRecorded.Failed()) {
        PrintError(console, kCommand,
                   Format(console.Text(ToolText::ReleaseNotRecorded), std::to_string(catalogue.HostReport().trust.release).c_str(),
                          PrintableText(manifest::StateFilePath()).c_str(),
                          outcome.releaseNotRecorded.ReasonIn(console.language).c_str()));
    }
    // Each failed font has said why; a stop is said at the end.
    std::string message;
    if (outcome.status == revise::kStatusStopped) {
        message = WizardText(console, outcome.message.stringId, PrintableText(outcome.message.argument));
    }
    return report.Finish(outcome.status, message);
}

}  // namespace kanafix::tool
