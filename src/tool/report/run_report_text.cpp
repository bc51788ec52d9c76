// The text a run report prints (run_report.h): each font as it ends, the
// passed-over candidates, the closing statement and the result line.
#include <ostream>

#include "tool/report/file_problem.h"
#include "tool/report/restart_advice.h"
#include "tool/report/run_report.h"
#include "tool/report/step_text.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

// Writes the run's progress and summary to the console's error stream, leaving standard output to
// path lists and JSON. Skipped, Done and FontFailed call the per-font printers as fonts end, and
// PrintClosing later adds the passed-over entries, the verdict and the result line. Errors that
// may serve as the JSON message go through PrintErrorLine, which keeps the first one. Quiet mode
// silences progress and verdicts, while errors, skipped fonts and the result line still appear.
// Font and folder paths pass through PrintableText before they are written.
std::string Revision(uint32_t value) {
    return FixedDecimal(value);
}

// Quotes and joins the tags, so GSUB and cmap become 'GSUB', 'cmap'. An empty list gives an empty
// string; PrintFontDone tests for that beforehand so that no label stands without tags.
std::string TableList(const std::vector<std::string>& tags) {
    std::string list;
    for (const std::string& tag : tags) {
        list += (list.empty() ? "'" : ", '") + PrintableText(tag) + "'";
    }
    return list;
}

}  // namespace

void RunReport::PrintScope(const UnattendedOptions& options) const {
    // With JSON requested, the scope goes into the report through FillJson instead.
    if (quiet_ || json_) {
        return;
    }
    std::ostream& err = console_.err;
    // Without roots the search covers every drive. The line about file systems or mounts qualifies
    // the given roots, so it is printed only with them.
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

// firstError_ is mutable so that the const printers can record it, and later errors do not replace
// it. The stream is not flushed here: callers flush once their whole group of lines is written.
void RunReport::PrintErrorLine(const std::string& message) const {
    if (firstError_.empty()) {
        firstError_ = message;
    }
    console_.err << "kanafix-tool: " << command_ << ": " << message << "\n";
}

// Writes its line directly and not through PrintErrorLine, so a skipped font does not become the
// JSON message.
void RunReport::PrintSkipped(const FontLine& font) const {
    // Shown even when quiet: the font still needs the revision.
    console_.err << "kanafix-tool: " << command_ << ": "
                 << Format(console_.Text(ToolText::SkippedFont), PrintableText(font.path).c_str(), font.reason.c_str())
                 << "\n";
    console_.err.flush();
}

void RunReport::PrintFontFailed(const FontLine& font, const std::string& message) const {
    if (!message.empty()) {
        PrintErrorLine(message);
    }
    // A stored reason is printed only as an addition to the step, so a font without a known step
    // shows just its message.
    if (font.failedStep != platform::FileStep::None) {
        // Both forms of the reason are handed over, to be worded in the user's language. If the
        // result is empty the parentheses are dropped too, and the line ends after the step.
        const std::string reason = ReasonText(console_.language, font.ownReason, font.ownReasonPath, font.reason);
        console_.err << console_.Text(ToolText::FailedStep) << StepText(console_, font.failedStep)
                     << (reason.empty() ? ""
                                        : console_.Text(ToolText::OpenParenthesis) + reason +
                                              console_.Text(ToolText::CloseParenthesis))
                     << "\n";
    }
    console_.err.flush();
}

void RunReport::PrintFontDone(const FontLine& font) const {
    if (quiet_) {
        return;
    }
    std::ostream& err = console_.err;
    const std::string path = PrintableText(font.path);
    // A real run prints at most one line per font here. A stopped font, set back to Found, matches
    // no branch and is listed later by PrintClosing.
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
    // Only a dry run gets this far. It prints the path, then whatever Tried recorded, then a
    // verdict; a font without recorded facts shows no revision or table lines.
    err << path << "\n";
    const FontFacts& facts = font.facts;
    // Both numbers are optional. If the engine told the installed revision but not the revised
    // one, the line ends in "?".
    if (facts.fontRevision) {
        err << "    fontRevision " << Revision(*facts.fontRevision) << " -> "
            << (facts.revisedFontRevision ? Revision(*facts.revisedFontRevision) : std::string("?")) << "\n";
    }
    if (!facts.patchedTables.empty()) {
        err << console_.Text(ToolText::TablesPatched) << TableList(facts.patchedTables) << "\n";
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
            // Only AlreadyRevised is left for this branch, given the outcomes that the Add methods
            // put into passedOver_. AddAlreadyRevised always stores a fontRevision, so the 0 is
            // just a fallback.
            console_.err << Format(console_.Text(ToolText::AlreadyRevised), path.c_str(),
                                   PrintableText(font.fontName).c_str(), Revision(font.facts.fontRevision.value_or(0)).c_str());
        }
    }
    console_.err.flush();
}

void RunReport::PrintClosing(revise::RevisionStatus status, const std::string& failure) const {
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
    // Found fonts waiting for the restart count as revised for the verdict, because their revision
    // succeeded. PrintResultLine counts them apart.
    const size_t revised = Count(Outcome::Revised) + Count(Outcome::ReplacedAtRestart);
    // Reaches into passedOver_ as well, so a run that revised nothing can still ask for a restart
    // on account of an earlier one.
    const size_t atRestart = CountAwaitingRestart();
    // Every font tried and none failed.
    const bool clean = status == revise::kStatusOk && Count(Outcome::Failed) == 0;
    if (!quiet_) {
        if (dryRun_) {
            err << (clean ? console_.Text(ToolText::DryRunNothingChanged)
                          : console_.Text(ToolText::NoInstalledFontChanged));
        } else {
            // Also taken when nothing was found, since 0 equals 0. Two revised fonts and one
            // already revised give RevisedSuccessfully; two revised and one skipped give
            // SkippedLeftAsTheyWere. The order matters: the later tests rely on the earlier ones
            // having failed.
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
            // The count of waiting fonts takes precedence over the general advice, so only one of
            // the two restart notices appears.
            if (atRestart > 0) {
                err << Format(console_.Text(ToolText::FontsInUseNeedRestart), atRestart);
            } else if (revised > 0) {
                err << RestartAdvice(console_, false);
            }
        }
    }
    PrintResultLine();
}

void RunReport::PrintResultLine() const {
    const size_t revised = Count(Outcome::Revised);
    const size_t atRestart = Count(Outcome::ReplacedAtRestart);
    const size_t failed = Count(Outcome::Failed);
    // Skipped, already revised and stopped fonts all end up here: 5 found with 2 revised, 1
    // waiting and 1 failed leave 1 untouched.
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

}  // namespace kanafix::tool
