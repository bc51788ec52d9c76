// The JSON report of a run (run_report.h): the run's fonts, folders and
// counts as one object on standard output.
#include <ostream>

#include "tool/commands/host_trust.h"
#include "tool/exit_codes.h"
#include "tool/report/json_report.h"
#include "texts/file_steps.h"
#include "tool/report/run_report.h"
#include "tool/report/step_text.h"

namespace kanafix::tool {

// Translates the recorded run into the fields of a JsonReport. FillJson walks found_ and
// passedOver_, names each outcome through OutcomeName, and then adds the unread places, scope,
// host problems, counts and message. PrintJson chooses the target: the report the console already
// holds, or a local one that it prints itself. The record of the run is only read here, so any
// text output that sets firstError_ has to come first.
std::string RunReport::OutcomeName(const FontLine& font) const {
    switch (font.outcome) {
        case Outcome::Revised:
            // A dry run and a real one both end a good font as Revised, so the name has to say
            // which it was.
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
            // Outside a search, a font still marked Found was left as it was, for instance after a
            // stop.
            return command_ == "search" ? "found" : "untouched";
    }
}

void RunReport::FillJson(JsonReport& report, const std::string& message) const {
    const bool search = command_ == "search";
    FillSigner(hostTrust_, &report);
    if (!search) {
        report.dryRun = dryRun_;
    }
    // Pointers avoid copying the vectors and let the body tell by address which list a font came
    // from.
    for (const std::vector<FontLine>* list : {&found_, &passedOver_}) {
        for (const FontLine& font : *list) {
            const FontFacts& facts = font.facts;
            JsonFont& entry = report.fonts.emplace_back();
            entry.path = font.path;
            if (!font.fontName.empty()) {
                entry.fontName.emplace(font.fontName);
            }
            entry.fontRevision = facts.fontRevision;
            entry.revisedFontRevision = facts.revisedFontRevision;
            entry.status = OutcomeName(font);
            // Left unset for passed-over fonts: they are stored without a catalogue entry, so
            // there is no revision file to judge.
            if (list == &found_) {
                // Pinned by a manifest the public test key signed is not verified.
                entry.verified = font.verified && hostTrust_.VerifiedByVendor();
            }
            // Only these outcomes get a code. A skipped font still holds the default kStatusOk,
            // which would read as success if it were reported.
            const bool ran = list == &found_ && (font.outcome == Outcome::Revised ||
                                                 font.outcome == Outcome::ReplacedAtRestart ||
                                                 font.outcome == Outcome::Failed);
            if (ran) {
                entry.code = font.status;
            }
            if (font.failedStep != platform::FileStep::None) {
                entry.failedStep.emplace(texts::FileStepText(font.failedStep, texts::Language::English));
            }
            // The engine's own reason comes first, then the stored text, then, for a failed font,
            // the meaning of its status. The step and the own reason are asked for in English
            // whatever the console's language.
            if (font.ownReason != platform::FileReason::None) {
                entry.reason.emplace(ReasonText(texts::Language::English, font.ownReason, font.ownReasonPath, {}));
            } else if (!font.reason.empty()) {
                entry.reason.emplace(font.reason);
            } else if (font.outcome == Outcome::Failed) {
                // The engine gave no reason of its own: the status's meaning.
                const char* meaning = ExitCodeMeaning(console_, ExitCodeOfStatus(font.status));
                entry.reason = meaning != nullptr ? meaning : console_.Text(ToolText::Failed);
            }
            // A font found to be already revised may have been tried too, but it was not
            // rewritten, so its table list is withheld. Its revision numbers are still given
            // above.
            if (font.tried && font.outcome != Outcome::AlreadyRevised) {
                entry.patchedTables = facts.patchedTables;
                entry.verifies = facts.verifies;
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
    // Created before the loop, so a run without host problems reports an empty list and not an
    // unset one.
    report.hostProblems.emplace();
    for (const HostProblem& problem : hostProblems_) {
        report.hostProblems->push_back({problem.path, problem.kind, problem.reason});
    }
    const size_t revised = Count(Outcome::Revised);
    const size_t atRestart = Count(Outcome::ReplacedAtRestart);
    const size_t failed = Count(Outcome::Failed);
    // A run refused before it searched has no counts.
    if (searched_) {
        report.counts.found = found_.size();
        // Includes passed-over fonts, so it can exceed `found`: with nothing found and one font
        // waiting from an earlier run, found is 0 and pendingRestart is 1.
        report.counts.pendingRestart = CountAwaitingRestart();
    }
    if (!search && searched_) {
        // Skipped fonts are left untouched too.
        // A dry run revises nothing: what it would revise is counted apart.
        report.counts.revised = dryRun_ ? 0 : revised;
        if (dryRun_) {
            report.counts.wouldRevise = revised;
        }
        // Of 10 found with 4 revised, 1 waiting and 2 failed, 3 are untouched, skipped ones
        // included. A font has one outcome at a time, so the unsigned subtraction cannot wrap.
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
        // Returning here keeps a second JSON object off standard output.
        return;
    }
    JsonReport report(command_);
    FillJson(report, message);
    console_.out << report.Text(exitCode, console_);
    console_.out.flush();
}

}  // namespace kanafix::tool
