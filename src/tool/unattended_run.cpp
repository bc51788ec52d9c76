/*
 * Carries one revision run from its options to its exit code. The roots are checked and put in
 * force, then come the catalogue, the environment checks, the run lock, the search, the
 * confirmation and a loop over the found fonts that stops at the first real failure. Once the
 * RunReport exists, each way out goes through its Refused or Finish. The search and the revisions
 * share one SearchProgress as callback context, and an interrupt reaches them as a nonzero
 * callback result.
 */
#include "tool/unattended_run.h"

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/closing_message.h"
#include "app/res/string_table.h"
#include "catalog/revision_catalog.h"
#include "env/environment.h"
#include "platform/platform.h"
#include "revise/font_reviser.h"
#include "tool/backup_keeper.h"
#include "tool/backup_paths.h"
#include "tool/commands.h"
#include "tool/dry_run.h"
#include "tool/empty_catalogue.h"
#include "tool/file_problem.h"
#include "tool/passed_over.h"
#include "tool/progress_printer.h"
#include "tool/roots_as_drives.h"
#include "tool/run_report.h"
#include "tool/search_progress.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

constexpr char kCommand[] = "revise";

// The wizard's texts use "\r\n"; a terminal wants "\n".
std::string ForConsole(std::string text) {
    // Only the "\r" is erased, so `at` then stands on the "\n" and the search resumes there:
    // "a\r\nb" becomes "a\nb". A "\r" without a "\n" after it stays.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    return text;
}

// The wizard's message `id` in Japanese, or the same statement in English.
std::string WizardText(const Console& console, int id, const std::string& argument = "") {
    // Japanese comes from the string resources by id, while English exists only for the ids in the
    // switch. A new id needs a case there, or English users get an empty line.
    if (console.Japanese()) {
        return ForConsole(app::FormatResourceString(id, argument));
    }
    switch (id) {
        case 106:
            return "The font revision was stopped.";
        case 108:
            return "No font to revise was found; the revision cannot start.";
        case 109:
            return "Setting up failed. Restart the machine and run the revision again; if that does "
                   "not help, contact our support.";
        case 110:
            return "This operating system is not supported. Check the system requirements.";
        case 112:
            return "No revision file was found; the revision is stopped.";
        case 113:
            return "Reading the revision file (" + argument + ") failed.";
        case 114:
            return "Reading the installed font (" + argument + ") failed.";
        case 115:
            return "Making the new font file (" + argument + ") failed.";
        default:
            return "";
    }
}

// CheckEnvironment prints this only for a real run. That is why the text outside Windows can offer
// --dry-run as a way on: it skips the rights check.
std::string RightsRefusal(const Console& console) {
#ifdef _WIN32
    return console.Text("Revising needs administrator rights: run it from a command prompt started "
                        "as Administrator.",
                        "現在、ログオンしているユーザの権限では、改訂できません。\n"
                        "管理者として開いたコマンドプロンプトから実行してください。");
#else
    return console.Text("Revising needs administrator rights: run it as root (sudo kanafix-tool "
                        "revise ...), or try --dry-run, which changes nothing.",
                        "現在、ログオンしているユーザの権限では、改訂できません。\n"
                        "root 権限で実行してください (sudo kanafix-tool revise ...)。"
                        "何も変更しない --dry-run は、どのユーザでも実行できます。");
#endif
}

// Passed to both DryRunFont and ReviseFont, so `context` must point to the run's SearchProgress.
// It returns 1 once an interrupt was requested, the same convention as ReportSearchProgress.
int ReportProgress(int overallPercent, int currentPercent, const char* line1, const char* line2,
                   void* context) {
    static_cast<SearchProgress*>(context)->printer.Report(overallPercent, currentPercent, line1, line2);
    return platform::Process().InterruptRequested() ? 1 : 0;
}

// The refusals of the environment checks, as the wizard makes them:
// nullopt when the run may go on. A dry run changes nothing and needs no
// rights.
std::optional<int> CheckEnvironment(Console& console, bool dryRun) {
    char name[env::kVersionNameSize] = {};
    const int code = env::IdentifyWindowsVersion(name);
    // The version checks hold for dry runs too. A failed query exits with 10, an unsupported
    // version with 11, so scripts can tell them apart.
    if (code == env::kVersionQueryFailed) {
        console.err << WizardText(console, 109) << "\n";
        return kExitVersionQueryFailed;
    }
    if (code == env::kVersionTooOld || code == env::kVersionNotRecognised) {
        console.err << WizardText(console, 110) << "\n";
        return kExitUnsupportedSystem;
    }
    if (!dryRun && env::CheckUserRights() == 0) {
        console.err << RightsRefusal(console) << "\n";
        return kExitNoRights;
    }
    return std::nullopt;
}

// The question goes to the error stream, which keeps standard output for the results, and is
// flushed because it ends without a newline. End of input counts as no, and so does anything but
// the four exact answers: "Y" is accepted, "Yes" is not.
bool Confirm(size_t count, Console& console) {
    console.err << Format(console.Text("Revise these %zu font(s) in place? [y/N] ",
                                       "これらの %zu 個のフォントを改訂しますか？ [y/N] "),
                          count);
    console.err.flush();
    std::string answer;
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

// Says why the copy of `fontPath` could not be kept.
void ReportBackupFailure(const std::string& backupFolder, const std::string& fontPath,
                         const platform::FileFailure& failure, Console& console) {
    // The strings made by PrintableText live until this whole statement ends, so their c_str()
    // pointers are valid while Format reads them. Storing those pointers in variables first would
    // leave them dangling.
    PrintError(console, kCommand,
               Format(console.Text("cannot back up '%s' to '%s': %s; the font was left as it was",
                                   "'%s' を '%s' に保存できません: %s。このフォントは変更していません"),
                      PrintableText(fontPath).c_str(), PrintableText(BackupPathFor(backupFolder, fontPath)).c_str(),
                      !failure.reason.empty() ? failure.reason.c_str() : console.Text("failed", "失敗しました")));
}

// Why a found font was skipped, for its message.
std::string ChangeReason(const Console& console, revise::ChangedSinceSearch changed,
                         const platform::FileFailure& failure) {
    std::string reason;
    switch (changed) {
        case revise::ChangedSinceSearch::Replaced:
            reason = console.Text("it or its folder was replaced after the search",
                                  "検索の後に、フォントまたはそのフォルダが置き換えられました");
            break;
        case revise::ChangedSinceSearch::NoLongerEligible:
            reason = console.Text("after the search it is no longer a font this revision applies to",
                                  "検索の後に、この改訂を適用できるフォントではなくなりました");
            break;
        // Shares its text with the default, so the reason is never empty, whatever value comes in.
        case revise::ChangedSinceSearch::CannotOpen:
        default:
            reason = console.Text("it could not be opened after the search",
                                  "検索の後に開けなくなりました");
            break;
    }
    // An error of 0 means there is no system error to name; otherwise its text follows in
    // parentheses.
    if (failure.error != 0) {
        reason += " (" + ErrorText(console, failure.error) + ")";
    }
    return reason;
}

}  // namespace

int RunUnattended(const UnattendedOptions& options, Console& console) {
    // Ctrl-C becomes a stop request, answered like the wizard's stop button.
    platform::Process().CatchInterrupt();

    // Roots are checked before anything is set up, so a bad one ends the run as a usage error with
    // no catalogue opened and no report made.
    for (const std::string& root : options.roots) {
        if (!platform::Files().FolderDevice(root)) {
            return UsageError(CommandNamed(kCommand), console,
                              "'" + PrintableText(root) + "': " + ReadProblem(console, root));
        }
    }
    // Folders named on the command line stand in for the machine's drives.
    std::unique_ptr<RootsAsDrives> roots;
    // Declared after `roots` so that it is destroyed first: the override ends before the object it
    // refers to goes away. Both last until the function returns, covering the search as well as
    // the revisions.
    std::optional<platform::ScopedMachine> rootsInForce;
    if (!options.roots.empty()) {
        // Built on the current Machine() before the override takes effect; afterwards Machine()
        // would no longer be the real one.
        roots = std::make_unique<RootsAsDrives>(platform::Machine(), options.roots);
        rootsInForce.emplace(*roots);
    }

    // Catalogue first, then the checks, as the wizard does.
    catalog::RevisionCatalog& catalogue = options.hostFolder.empty()
                                              ? catalog::RevisionCatalog::Instance()
                                              : catalog::RevisionCatalog::InstanceForHost(options.hostFolder);
    // Releases the catalogue on every return below. It is declared before `report` and so runs
    // after the report is destroyed, which matters because the report is handed the catalogue's
    // entry pointers.
    struct ReleaseCatalogue {
        ~ReleaseCatalogue() { catalog::RevisionCatalog::Release(); }
    } releaseCatalogue;

    RunReport report(console, options);
    // Comes before the entry count, so an unsupported system or missing rights is reported even
    // when there are no revision files either.
    if (std::optional<int> refusal = CheckEnvironment(console, options.dryRun)) {
        return report.Refused(*refusal);
    }
    if (catalogue.EntryCount() == 0) {
        ReportNoRevisionFile(catalogue, console);
        return report.Refused(kExitNoRevisionFiles);
    }

    // One run at a time on the machine (the wizard included): two runs would
    // revise a font twice. A dry run changes nothing and takes no lock.
    std::unique_ptr<platform::RunLock> runLock;
    // Claimed before the search and held until the function returns, so the list the user confirms
    // and the revisions made from it fall under one lock. A lock held elsewhere ends the run; one
    // that is unavailable only brings a warning.
    if (!options.dryRun) {
        platform::FileFailure lockFailure;
        const platform::LockStatus locked = platform::Process().ClaimRunLock(runLock, lockFailure);
        if (locked == platform::LockStatus::HeldElsewhere) {
            console.err << console.Text("Another revision run (the wizard or kanafix-tool revise) is in "
                                        "progress; nothing was changed.\n",
                                        "別の改訂（ウィザードまたは kanafix-tool revise）が実行中です。"
                                        "何も変更していません。\n");
            return report.Refused(kExitAnotherRun);
        }
        if (locked == platform::LockStatus::Unavailable) {
            console.err << console.Text("Warning: running without the run lock (",
                                        "警告: 実行ロックなしで続けます（")
                        << lockFailure.reason << console.Text(").\n", "）。\n");
        }
    }

    ProgressPrinter printer(console, options.quiet);
    SearchProgress run{console, printer, catalogue};
    // Must be set before the search, since ReportPassedOver below relies on what the search
    // recorded.
    catalogue.recordPassedOver = true;
    catalogue.SearchInstalledFonts(ReportSearchProgress, &run);
    printer.Clear();
    // An interrupted search may have found only some of the fonts, so the run ends here instead of
    // offering a partial list.
    if (platform::Process().InterruptRequested()) {
        console.err << WizardText(console, 106) << "\n";
        return report.Refused(revise::kStatusStopped);
    }

    const size_t count = catalogue.FoundFontCount();
    // Fonts are added in catalogue order, so index i means the same font in the report as in the
    // catalogue. Preview, Skipped, BackupFailed and Done below depend on that.
    for (size_t i = 0; i < count; ++i) {
        const catalog::FoundFont& font = catalogue.FoundFontAt(i);
        report.AddFound(font.path, font.entry, font.folder);
    }
    ReportPassedOver(catalogue, console, report);
    if (count == 0) {
        report.PrintPassedOver();
        console.err << WizardText(console, 108) << "\n";
        return report.Refused(kExitNoFontsFound);
    }
    // With JSON output the plain list stays off standard output. The flush puts the list out
    // before the question, which goes to another stream.
    if (!options.json) {
        for (size_t i = 0; i < count; ++i) {
            console.out << PrintableText(catalogue.FoundFontAt(i).path) << "\n";
        }
        console.out.flush();
    }

    if (!options.dryRun && !options.assumeYes) {
        // Without a terminal the input is not read at all, so piped text can't confirm a run; only
        // --yes can.
        if (!console.inputIsTerminal) {
            console.err << console.Text("Not on a terminal and --yes not given: nothing was changed.\n",
                                        "端末ではなく --yes もないため、何も変更していません。\n");
            return report.Refused(kExitNotConfirmed);
        }
        if (!Confirm(count, console)) {
            console.err << console.Text("Nothing was changed.\n", "何も変更していません。\n");
            return report.Refused(kExitNotConfirmed);
        }
    }

    std::optional<BackupKeeper> keeper;
    if (!options.backupFolder.empty() && !options.dryRun) {
        keeper.emplace(options.backupFolder);
    }
    revise::RevisionStatus status = revise::kStatusOk;
    // `count` stands for "no failure". The loop sets a real index whenever it leaves a status
    // other than kStatusOk, so the lookup after it stays in range.
    size_t failedIndex = count;
    const int fontCount = static_cast<int>(count);
    // The first failure or stop ends the loop: if font 2 of 0 to 4 fails, fonts 3 and 4 are not
    // tried.
    for (size_t i = 0; i < count && status == revise::kStatusOk; ++i) {
        const catalog::FoundFont& font = catalogue.FoundFontAt(i);
        // Skipped fonts still count in `fontCount`, so the position given to the engine is the
        // catalogue index, not the number of fonts worked on.
        if (font.skip != 0) {
            continue;
        }
        if (options.dryRun || options.json) {
            report.Preview(i);
        }
        const revise::RevisionTarget target = catalogue.MakeRevisionTarget(font);
        // What failed in the file steps, as the engine reports it.
        platform::FileFailure failure;
        revise::ChangedSinceSearch changed = revise::ChangedSinceSearch::No;
        bool replacedAtRestart = false;
        if (options.dryRun) {
            status = DryRunFont(target, ReportProgress, &run, fontCount, static_cast<int>(i), &failure,
                                &changed);
        } else {
            revise::FontReviser reviser;
            // The copy is made from the bytes the engine read, through the
            // folder it holds: always a copy of the very file it replaces.
            bool backupFailed = false;
            if (keeper) {
                // Returning false tells the engine that no copy was kept. The flag, captured by
                // reference, lets the code after ReviseFont tell this failure from others.
                reviser.keepCopy = [&](const revise::InstalledCopy& installed, platform::FileFailure& keptFailure) {
                    backupFailed = !keeper->Keep(installed, keptFailure);
                    return !backupFailed;
                };
            }
            status = reviser.ReviseFont(target, ReportProgress, &run, fontCount, static_cast<int>(i));
            failure = reviser.failure;
            changed = reviser.changed;
            replacedAtRestart = reviser.replacedAtRestart;
            if (backupFailed) {
                printer.Clear();
                ReportBackupFailure(options.backupFolder, font.path, failure, console);
                report.BackupFailed(i);
            }
        }
        printer.Clear();
        // A font that is no longer the one the search found (another user's
        // font may change under the run) does not stop the other fonts.
        if (status != revise::kStatusOk && status != revise::kStatusStopped &&
            changed != revise::ChangedSinceSearch::No) {
            report.Skipped(i, ChangeReason(console, changed, failure));
            status = revise::kStatusOk;
            continue;
        }
        report.Done(i, status, failure.step, failure.reason, replacedAtRestart);
        if (status != revise::kStatusOk) {
            failedIndex = i;
        }
    }

    std::string message;
    // The message stays empty after success, and also when the report has already explained the
    // failure, so the user doesn't read it twice.
    if (status != revise::kStatusOk && !report.FailureExplained(failedIndex)) {
        const catalog::FoundFont& font = catalogue.FoundFontAt(failedIndex);
        // A font may have no entry; the revision path is then empty.
        const std::string revisionPath = font.entry != nullptr ? font.entry->revisionPath : "";
        const int id = app::ChooseClosingMessage(status, font.path, revisionPath).stringId;
        // Message 113 is about the revision file and names it without its folder; the others get
        // the font's full path.
        message = WizardText(console, id,
                             PrintableText(id == 113 ? platform::FileNameOf(revisionPath) : std::string(font.path)));
    }
    return report.Finish(status, message);
}

}  // namespace kanafix::tool
