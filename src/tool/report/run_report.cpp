#include "tool/report/run_report.h"

#include <ostream>

#include "catalog/revision_catalog.h"
#include "tool/commands/commands.h"
#include "tool/exit_codes.h"
#include "tool/report/file_problem.h"
#include "tool/commands/host_trust.h"
#include "tool/report/json_report.h"
#include "tool/report/restart_advice.h"
#include "tool/report/step_text.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

std::string Revision(uint32_t value) {
    return FixedDecimal(value);
}

std::string TableList(const std::vector<std::string>& tags) {
    std::string list;
    for (const std::string& tag : tags) {
        list += (list.empty() ? "'" : ", '") + PrintableText(tag) + "'";
    }
    return list;
}

}  // namespace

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

void RunReport::PrintScope(const UnattendedOptions& options) const {
    if (quiet_ || json_) {
        return;
    }
    std::ostream& err = console_.err;
    if (options.roots.empty()) {
        err << console_.Text(ToolText::ScopeEveryDrive);
    } else {
        err << console_.Text(ToolText::ScopeRoots);
        for (size_t i = 0; i < options.roots.size(); ++i) {
            err << (i == 0 ? "" : ", ") << "'" << PrintableText(options.roots[i]) << "'";
        }
        err << "\n" << console_.Text(options.oneFileSystem ? ToolText::ScopeOneFileSystem : ToolText::ScopeFixedMounts);
    }
    if (!options.excludePatterns.empty()) {
        err << console_.Text(ToolText::ScopeExcluding);
        for (size_t i = 0; i < options.excludePatterns.size(); ++i) {
            err << (i == 0 ? "" : ", ") << "'" << PrintableText(options.excludePatterns[i]) << "'";
        }
        err << "\n";
    }
    err.flush();
}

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
    font.previewed = true;
    font.preview.fontRead = true;
    font.preview.fontRevision = fontRevision;
    passedOver_.push_back(std::move(font));
}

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

void RunReport::PrintErrorLine(const std::string& message) const {
    if (firstError_.empty()) {
        firstError_ = message;
    }
    console_.err << "kanafix-tool: " << command_ << ": " << message << "\n";
}

void RunReport::Skipped(size_t index, const std::string& reason) {
    FontLine& font = found_.at(index);
    font.outcome = Outcome::Skipped;
    font.reason = reason;
    // Shown even when quiet: the font still needs the revision.
    console_.err << "kanafix-tool: " << command_ << ": "
                 << Format(console_.Text(ToolText::SkippedFont), PrintableText(font.path).c_str(), reason.c_str())
                 << "\n";
    console_.err.flush();
}

void RunReport::AddReplacedAtRestart(const std::string& path, const std::string& fontName) {
    FontLine font;
    font.path = path;
    font.fontName = fontName;
    font.outcome = Outcome::ReplacedAtRestart;
    passedOver_.push_back(std::move(font));
}

void RunReport::Preview(size_t index) {
    FontLine& font = found_.at(index);
    font.preview = PreviewRevision(font.path, font.folder, font.revisionPath);
    font.previewed = true;
}

void RunReport::Done(size_t index, revise::RevisionStatus status, platform::FileStep failedStep,
                     const std::string& reason, bool replacedAtRestart) {
    FontLine& font = found_.at(index);
    font.status = status;
    if (status != revise::kStatusOk) {
        font.failedStep = failedStep;
        font.reason = reason;
    }
    font.outcome = status == revise::kStatusOk ? (replacedAtRestart ? Outcome::ReplacedAtRestart : Outcome::Revised)
                                               : Outcome::Failed;
    if (status == revise::kStatusStopped) {
        font.outcome = Outcome::Found;  // stopped before it was changed, or finished
    }
    PrintFontDone(font);
}

void RunReport::FontFailed(size_t index, const std::string& message, const std::string& faultReason) {
    FontLine& font = found_.at(index);
    if (font.reason.empty()) {
        font.reason = faultReason;
    }
    if (!message.empty()) {
        PrintErrorLine(message);
    }
    if (font.failedStep != platform::FileStep::None) {
        const std::string reason = ReasonText(console_, font.reason);
        console_.err << console_.Text(ToolText::FailedStep) << StepText(console_, font.failedStep)
                     << (reason.empty() ? ""
                                        : console_.Text(ToolText::OpenParenthesis) + reason +
                                              console_.Text(ToolText::CloseParenthesis))
                     << "\n";
    }
    console_.err.flush();
}

void RunReport::FoundAlreadyRevised(size_t index) {
    FontLine& font = found_.at(index);
    font.status = revise::kStatusOk;
    font.outcome = Outcome::AlreadyRevised;
    PrintFontDone(font);
}

void RunReport::PrintFontDone(const FontLine& font) const {
    if (quiet_) {
        return;
    }
    std::ostream& err = console_.err;
    const std::string path = PrintableText(font.path);
    if (!dryRun_) {
        if (font.outcome == Outcome::Revised) {
            err << console_.Text(ToolText::RevisedFont) << path << "\n";
        } else if (font.outcome == Outcome::ReplacedAtRestart) {
            err << console_.Text(ToolText::ReplacedAtRestart) << path << "\n";
        } else if (font.outcome == Outcome::Failed) {
            err << console_.Text(ToolText::FailedFont) << path << "\n";
        } else if (font.outcome == Outcome::AlreadyRevised) {
            err << console_.Text(ToolText::AlreadyRevisedNotRewritten) << path << "\n";
        }
        err.flush();
        return;
    }
    err << path << "\n";
    const FontPreview& p = font.preview;
    if (font.previewed && p.fontRead) {
        err << "    fontRevision " << Revision(p.fontRevision) << " -> "
            << (p.revised ? Revision(p.revisedFontRevision) : std::string("?")) << "\n";
    }
    if (font.previewed && !p.patchedTables.empty()) {
        err << console_.Text(ToolText::TablesPatched) << TableList(p.patchedTables) << "\n";
    }
    // A folder without a manifest was said to be unverified once, before the search.
    if (font.verified && font.outcome == Outcome::Revised) {
        err << console_.Text(ToolText::DryRunSigned);
    }
    if (font.outcome == Outcome::AlreadyRevised) {
        err << console_.Text(ToolText::DryRunAlreadyRevised);
    } else if (font.outcome == Outcome::Revised) {
        err << console_.Text(ToolText::DryRunVerified);
    } else if (font.outcome == Outcome::Failed) {
        err << Format(console_.Text(ToolText::DryRunWouldFail), font.status);
    }
    err.flush();
}

void RunReport::PrintPassedOver() const {
    // Errors: shown even when quiet.
    for (const NotRead& item : notRead_) {
        const ToolText text = item.kind == NotRead::Kind::Folder         ? ToolText::FolderNotSearched
                              : item.kind == NotRead::Kind::RevisionFile ? ToolText::RevisionFileUnreadable
                                                                         : ToolText::HostFolderUnreadable;
        PrintErrorLine(Format(console_.Text(text), PrintableText(item.path).c_str(), item.reason.c_str()));
    }
    // What the search left out on purpose: shown in the dry run and with
    // --verbose.
    if ((dryRun_ || verbose_) && !quiet_) {
        for (const auto& [folder, pattern] : excluded_) {
            console_.err << (pattern.empty() ? Format(console_.Text(ToolText::LeftOutOtherFileSystem),
                                                      PrintableText(folder).c_str())
                                             : Format(console_.Text(ToolText::LeftOutByPattern),
                                                      PrintableText(folder).c_str(), PrintableText(pattern).c_str()));
        }
        for (const std::string& link : skippedLinks_) {
            console_.err << Format(console_.Text(ToolText::LinkNotFollowed), PrintableText(link).c_str());
        }
    }
    for (const FontLine& font : passedOver_) {
        const std::string path = PrintableText(font.path);
        if (font.outcome == Outcome::Unreadable) {
            // An error: shown even when quiet.
            PrintErrorLine(Format(console_.Text(ToolText::CandidateUnreadable), path.c_str(), font.reason.c_str()));
        } else if (quiet_) {
            continue;
        } else if (font.outcome == Outcome::ReplacedAtRestart) {
            console_.err << Format(console_.Text(ToolText::WaitingForRestart), path.c_str());
        } else if (font.outcome == Outcome::PassedOver) {
            console_.err << Format(console_.Text(ToolText::PassedOverCandidate), path.c_str(), font.reason.c_str());
        } else {
            console_.err << Format(console_.Text(ToolText::AlreadyRevised), path.c_str(),
                                   PrintableText(font.fontName).c_str(), Revision(font.preview.fontRevision).c_str());
        }
    }
    console_.err.flush();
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

size_t RunReport::Count(Outcome outcome) const {
    size_t count = 0;
    for (const FontLine& font : found_) {
        count += font.outcome == outcome ? 1 : 0;
    }
    return count;
}

void RunReport::PrintResultLine() const {
    const size_t revised = Count(Outcome::Revised);
    const size_t atRestart = Count(Outcome::ReplacedAtRestart);
    const size_t failed = Count(Outcome::Failed);
    const size_t untouched = found_.size() - revised - atRestart - failed;
    if (dryRun_) {
        console_.err << Format(console_.Text(ToolText::DryRunResult), revised, untouched, failed);
    } else if (atRestart > 0) {
        console_.err << Format(console_.Text(ToolText::ResultWithRestart), revised, atRestart, untouched, failed);
    } else {
        console_.err << Format(console_.Text(ToolText::Result), revised, untouched, failed);
    }
    console_.err.flush();
}

std::string RunReport::OutcomeName(const FontLine& font) const {
    switch (font.outcome) {
        case Outcome::Revised:
            return dryRun_ ? "would-revise" : "revised";
        case Outcome::ReplacedAtRestart:
            return "pending-restart";
        case Outcome::Failed:
            return "failed";
        case Outcome::Skipped:
            return "skipped";
        case Outcome::AlreadyRevised:
            return "already-revised";
        case Outcome::Unreadable:
            return "unreadable";
        case Outcome::PassedOver:
            return "passed-over";
        case Outcome::Found:
        default:
            return command_ == "search" ? "found" : "untouched";
    }
}

void RunReport::FillJson(JsonReport& report, const std::string& message) const {
    const bool search = command_ == "search";
    FillSigner(hostTrust_, &report);
    if (!search) {
        report.dryRun = dryRun_;
    }
    for (const std::vector<FontLine>* list : {&found_, &passedOver_}) {
        for (const FontLine& font : *list) {
            const FontPreview& p = font.preview;
            JsonFont& entry = report.fonts.emplace_back();
            entry.path = font.path;
            if (!font.fontName.empty()) {
                entry.fontName.emplace(font.fontName);
            }
            if (font.previewed && p.fontRead) {
                entry.fontRevision = p.fontRevision;
            }
            if (font.previewed && p.revised) {
                entry.revisedFontRevision = p.revisedFontRevision;
            }
            entry.status = OutcomeName(font);
            if (list == &found_) {
                // Pinned by a manifest the public test key signed is not verified.
                entry.verified = font.verified && hostTrust_.VerifiedByVendor();
            }
            const bool ran = list == &found_ && (font.outcome == Outcome::Revised ||
                                                 font.outcome == Outcome::ReplacedAtRestart ||
                                                 font.outcome == Outcome::Failed);
            if (ran) {
                entry.code = font.status;
            }
            if (font.failedStep != platform::FileStep::None) {
                entry.failedStep.emplace(texts::FileStepText(font.failedStep, texts::Language::English));
            }
            if (!font.reason.empty()) {
                entry.reason.emplace(font.reason);
            } else if (font.outcome == Outcome::Failed) {
                // The engine gave no reason of its own: the status's meaning.
                const char* meaning = ExitCodeMeaning(console_, ExitCodeOfStatus(font.status));
                entry.reason = meaning != nullptr ? meaning : console_.Text(ToolText::Failed);
            }
            if (font.previewed && font.outcome != Outcome::AlreadyRevised) {
                entry.patchedTables = p.patchedTables;
                entry.verifies = p.verifies;
            }
        }
    }
    for (const NotRead& item : notRead_) {
        report.notRead.push_back({item.path,
                                  item.kind == NotRead::Kind::Folder         ? "folder"
                                  : item.kind == NotRead::Kind::RevisionFile ? "revision-file"
                                                                             : "host-folder",
                                  item.reason});
    }
    report.scope = JsonScope{roots_, excludePatterns_, oneFileSystem_};
    for (const auto& [folder, pattern] : excluded_) {
        JsonExcluded& item = report.excluded.emplace_back();
        item.path = folder;
        if (!pattern.empty()) {
            item.pattern = pattern;
        }
        item.why = pattern.empty() ? "other-file-system" : "exclude";
    }
    report.skippedLinks = skippedLinks_;
    report.hostProblems.emplace();
    for (const HostProblem& problem : hostProblems_) {
        report.hostProblems->push_back({problem.path, problem.kind, problem.reason});
    }
    const size_t revised = Count(Outcome::Revised);
    const size_t atRestart = Count(Outcome::ReplacedAtRestart);
    const size_t failed = Count(Outcome::Failed);
    report.counts.found = found_.size();
    report.counts.pendingRestart = CountAwaitingRestart();
    if (!search) {
        // Skipped fonts are left untouched too.
        report.counts.revised = revised;
        report.counts.untouched = found_.size() - revised - atRestart - failed;
        report.counts.failed = failed;
        report.counts.skipped = Count(Outcome::Skipped);
    }
    // The first one given wins: what ended the run, else the first error.
    if (!message.empty()) {
        report.SetMessage(message);
    }
    if (!firstError_.empty()) {
        report.SetMessage(firstError_);
    }
}

void RunReport::PrintJson(ExitCode exitCode, const std::string& message) const {
    if (console_.json != nullptr) {
        FillJson(*console_.json, message);  // printed when the command ends
        return;
    }
    JsonReport report(command_);
    FillJson(report, message);
    console_.out << report.Text(exitCode, console_);
    console_.out.flush();
}

ExitCode RunReport::Refused(ExitCode exitCode) {
    exitCode = WithHostProblems(exitCode);
    if (json_) {
        PrintJson(exitCode, "");
    }
    return exitCode;
}

ExitCode RunReport::FinishSearch(bool stopped) {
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
    std::ostream& err = console_.err;
    if (!failure.empty()) {
        err << failure << "\n";
    }
    // Fonts that failed said so as they failed; only a stop leaves found
    // fonts that were not tried.
    if (status != revise::kStatusOk && !quiet_) {
        for (const FontLine& font : found_) {
            if (font.outcome == Outcome::Found) {
                err << console_.Text(ToolText::LeftAsItWas) << PrintableText(font.path) << "\n";
            }
        }
    }
    PrintPassedOver();
    const size_t revised = Count(Outcome::Revised) + Count(Outcome::ReplacedAtRestart);
    const size_t atRestart = CountAwaitingRestart();
    // Every font tried and none failed.
    const bool clean = status == revise::kStatusOk && Count(Outcome::Failed) == 0;
    if (!quiet_) {
        if (dryRun_) {
            err << (clean ? console_.Text(ToolText::DryRunNothingChanged)
                          : console_.Text(ToolText::NoInstalledFontChanged));
        } else {
            if (clean && revised == 0 && Count(Outcome::AlreadyRevised) == found_.size()) {
                err << console_.Text(ToolText::NothingNeededRevision);
            } else if (clean && Count(Outcome::Skipped) == 0) {
                err << console_.Text(ToolText::RevisedSuccessfully);
            } else if (clean) {
                err << console_.Text(ToolText::SkippedLeftAsTheyWere);
            } else if (revised > 0) {
                err << console_.Text(ToolText::RevisedStayRevised);
            } else {
                err << console_.Text(ToolText::NoInstalledFontChanged);
            }
            if (atRestart > 0) {
                err << Format(console_.Text(ToolText::FontsInUseNeedRestart), atRestart);
            } else if (revised > 0) {
                err << RestartAdvice(console_, false);
            }
        }
    }
    PrintResultLine();

    const ExitCode exitCode = WithHostProblems(ExitCodeOf(status));
    if (json_) {
        PrintJson(exitCode, failure);
    }
    return exitCode;
}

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
