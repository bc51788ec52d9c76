// The record of a run (run_report.h): what the search found and passed
// over, what became of each font, and the run's exit code. Printing lives
// in run_report_text.cpp, the JSON report in run_report_json.cpp.
#include "tool/report/run_report.h"

#include "catalog/revision_catalog.h"
#include "tool/commands/commands.h"
#include "tool/exit_codes.h"
#include "tool/text_format.h"

namespace kanafix::tool {

// Collects what a search or revision run tells it and turns that into printed lines, a JSON result
// and an exit code. Fonts to revise go into found_, and later calls address them by their position
// there. Candidates that are not to be revised go into passedOver_, and places that could not be
// looked at into notRead_. Skipped, Done and FontFailed update the stored line first and then
// print from it. Refused, FinishSearch or Finish ends the run and derives the exit code from the
// stored outcomes and host problems, so everything must be added before one of them is called.
RunReport::RunReport(Console& console, const UnattendedOptions& options, const char* command)
    : console_(console),
      command_(command),
      dryRun_(options.dryRun),
      quiet_(options.quiet),
      json_(options.json || console.json != nullptr),
      verbose_(options.verbose),
      roots_(options.roots),
      excludePatterns_(options.excludePatterns),
      oneFileSystem_(options.oneFileSystem) {}

void RunReport::AddExcluded(const std::string& folder, const std::string& pattern) {
    excluded_.emplace_back(folder, pattern);
}

void RunReport::AddSkippedLink(const std::string& path) {
    skippedLinks_.push_back(path);
}

// The position a font gets here is the index that Tried, Skipped, Done, FontFailed and
// FoundAlreadyRevised take, so entries must be neither removed nor reordered: the third call gives
// index 2. A null `entry` leaves the name and revision path empty and the font unverified.
void RunReport::AddFound(const std::string& path, const catalog::RevisionEntry* entry,
                         platform::FileIdentity folder) {
    FontLine font;
    font.path = path;
    font.folder = folder;
    if (entry != nullptr) {
        font.fontName = entry->fontName;
        font.revisionPath = entry->revisionPath;
        font.verified = entry->pins != nullptr;
    }
    found_.push_back(std::move(font));
}

// Stored in passedOver_, so the indices into found_ stay valid. The outcome makes HasUnreadable
// true, which can turn an otherwise successful run's code into UnreadableCandidates.
void RunReport::AddUnreadable(const std::string& path, const std::string& reason) {
    FontLine font;
    font.path = path;
    font.outcome = Outcome::Unreadable;
    font.reason = reason;
    passedOver_.push_back(std::move(font));
}

void RunReport::AddAlreadyRevised(const std::string& path, const std::string& fontName,
                                  uint32_t fontRevision) {
    FontLine font;
    font.path = path;
    font.fontName = fontName;
    font.outcome = Outcome::AlreadyRevised;
    font.facts.fontRevision = fontRevision;
    passedOver_.push_back(std::move(font));
}

// Unlike an unreadable candidate, this one has no effect on the exit code, because HasUnreadable
// looks for another outcome.
void RunReport::AddPassedOver(const std::string& path, const std::string& fontName, const std::string& reason) {
    FontLine font;
    font.path = path;
    font.fontName = fontName;
    font.outcome = Outcome::PassedOver;
    font.reason = reason;
    passedOver_.push_back(std::move(font));
}

void RunReport::AddUnsearched(const std::string& folder, const std::string& reason) {
    notRead_.push_back({folder, NotRead::Kind::Folder, reason});
}

void RunReport::AddUnreadableRevisionFile(const std::string& path, const std::string& reason) {
    notRead_.push_back({path, NotRead::Kind::RevisionFile, reason});
}

void RunReport::AddUnreadableHostFolder(const std::string& folder, const std::string& reason) {
    notRead_.push_back({folder, NotRead::Kind::HostFolder, reason});
}

void RunReport::Skipped(size_t index, const std::string& reason) {
    FontLine& font = found_.at(index);
    font.outcome = Outcome::Skipped;
    font.reason = reason;
    PrintSkipped(font);
}

void RunReport::AddReplacedAtRestart(const std::string& path, const std::string& fontName) {
    FontLine font;
    font.path = path;
    font.fontName = fontName;
    font.outcome = Outcome::ReplacedAtRestart;
    passedOver_.push_back(std::move(font));
}

// Records facts and leaves the outcome to Done or FoundAlreadyRevised. It has to come before them,
// because PrintFontDone reads these facts for the dry run's lines. An index outside found_ makes
// at() throw std::out_of_range.
void RunReport::Tried(size_t index, const revise::RevisionOutcome& outcome) {
    FontLine& font = found_.at(index);
    font.tried = true;
    font.facts.fontRevision = outcome.fontRevision;
    font.facts.revisedFontRevision = outcome.revisedFontRevision;
    font.facts.patchedTables = outcome.patchedTables;
    font.facts.verifies = outcome.verifies;
}

void RunReport::Done(size_t index, revise::RevisionStatus status, const platform::FileFailure& failure,
                     bool replacedAtRestart) {
    FontLine& font = found_.at(index);
    font.status = status;
    // Failure details are copied only for a status other than kStatusOk, so a revised font keeps
    // FileStep::None and is reported without a failed step.
    if (status != revise::kStatusOk) {
        font.failedStep = failure.step;
        font.reason = failure.reason;
        font.ownReason = failure.ownReason;
        font.ownReasonPath = failure.ownReasonPath;
    }
    font.outcome = status == revise::kStatusOk ? (replacedAtRestart ? Outcome::ReplacedAtRestart : Outcome::Revised)
                                               : Outcome::Failed;
    // Overrides the Failed set just above, so Count(Outcome::Failed) leaves a stopped font out and
    // PrintClosing lists it among the fonts left as they were.
    if (status == revise::kStatusStopped) {
        font.outcome = Outcome::Found;  // stopped before it was changed, or finished
    }
    PrintFontDone(font);
}

void RunReport::FontFailed(size_t index, const std::string& message, const std::string& faultReason) {
    FontLine& font = found_.at(index);
    // A reason that Done stored is kept. `faultReason` fills in only when both forms of reason are
    // unset; without a failed step it reaches the JSON alone, as PrintFontFailed prints a reason
    // only next to a step.
    if (font.reason.empty() && font.ownReason == platform::FileReason::None) {
        font.reason = faultReason;
    }
    PrintFontFailed(font, message);
}

void RunReport::FoundAlreadyRevised(size_t index) {
    FontLine& font = found_.at(index);
    font.status = revise::kStatusOk;
    font.outcome = Outcome::AlreadyRevised;
    PrintFontDone(font);
}

bool RunReport::HasUnreadable() const {
    if (!notRead_.empty()) {
        return true;
    }
    for (const FontLine& font : passedOver_) {
        if (font.outcome == Outcome::Unreadable) {
            return true;
        }
    }
    return false;
}

size_t RunReport::CountAwaitingRestart() const {
    size_t count = Count(Outcome::ReplacedAtRestart);
    for (const FontLine& font : passedOver_) {
        count += font.outcome == Outcome::ReplacedAtRestart ? 1 : 0;
    }
    return count;
}

// Looks at found_ only. Outcomes kept in passedOver_ need a walk of their own, as in HasUnreadable
// and CountAwaitingRestart.
size_t RunReport::Count(Outcome outcome) const {
    size_t count = 0;
    for (const FontLine& font : found_) {
        count += font.outcome == outcome ? 1 : 0;
    }
    return count;
}

ExitCode RunReport::Refused(ExitCode exitCode) {
    exitCode = WithHostProblems(exitCode);
    if (json_) {
        PrintJson(exitCode, "");
    }
    return exitCode;
}

ExitCode RunReport::FinishSearch(bool stopped) {
    // Comes before PrintJson because printing the passed-over entries can set firstError_, which
    // becomes the JSON message when `partial` is empty.
    PrintPassedOver();
    const ExitCode exitCode =
        stopped ? ExitCode::Stopped
                : WithHostProblems(HasUnreadable() ? ExitCode::UnreadableCandidates : ExitCode::Success);
    const std::string partial = stopped ? console_.Text(ToolText::SearchStoppedPartial) : "";
    if (stopped) {
        console_.err << partial << "\n";
    }
    if (json_) {
        PrintJson(exitCode, partial);
    } else {
        for (const FontLine& font : found_) {
            console_.out << PrintableText(font.path) << "\n";
        }
        console_.out.flush();
    }
    return exitCode;
}

ExitCode RunReport::Finish(revise::RevisionStatus status, const std::string& failure) {
    // The text goes first here too, so that an error it prints can supply the JSON message.
    PrintClosing(status, failure);

    const ExitCode exitCode = WithHostProblems(ExitCodeOf(status));
    if (json_) {
        PrintJson(exitCode, failure);
    }
    return exitCode;
}

// With one font failed and two skipped the result is FontsFailed. With none failed, status
// kStatusOk and two skipped it is SkippedFonts, even if a folder was unreadable as well.
ExitCode RunReport::ExitCodeOf(revise::RevisionStatus status) const {
    // A stop ends the run where it is.
    if (status == revise::kStatusStopped) {
        return ExitCode::Stopped;
    }
    // A run that went on to its end: the weightiest of what remains to be
    // done first. Fonts that failed ...
    if (Count(Outcome::Failed) > 0) {
        return ExitCode::FontsFailed;
    }
    if (status != revise::kStatusOk) {
        return ExitCodeOfStatus(status);  // a failure the report did not see font by font
    }
    // ... fonts that changed after the search and need another run ...
    if (Count(Outcome::Skipped) > 0) {
        return ExitCode::SkippedFonts;
    }
    // ... and what could not be read.
    return HasUnreadable() ? ExitCode::UnreadableCandidates : ExitCode::Success;
}

ExitCode RunReport::WithHostProblems(ExitCode exitCode) const {
    if (hostProblems_.empty()) {
        return exitCode;
    }
    // With one host problem, Success, FontsFailed and SkippedFonts all become HostFileProblem,
    // while Stopped stays Stopped. An exit code added later falls under default and is replaced
    // too, unless it is listed here.
    switch (exitCode) {
        case ExitCode::Stopped:
        case ExitCode::VersionQueryFailed:
        case ExitCode::UnsupportedSystem:
        case ExitCode::NoRights:
        case ExitCode::NotConfirmed:
        case ExitCode::AnotherRun:
        case ExitCode::HostRefused:
        case ExitCode::Usage:
            return exitCode;
        default:
            // A listed file withheld or changed must not pass for success
            // (or for "nothing to do") however the rest of the run went.
            return ExitCode::HostFileProblem;
    }
}

}  // namespace kanafix::tool
