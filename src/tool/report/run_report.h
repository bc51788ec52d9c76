// What a search or a revision run did with each font, told as it happens
// and summed up at the end: a line per font, the closing statement, the
// result line with the counts, and on request the whole as one JSON object
// on standard output (for fleets that collect results). The report formats
// what the engine told it (revise::RevisionOutcome); it never reads a font
// or a revision file itself.
//
// One class over three files: the record of the run and its exit code
// (run_report.cpp), the text printer (run_report_text.cpp) and the JSON
// writer (run_report_json.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "manifest/host_check.h"
#include "revise/revision_outcome.h"
#include "revise/revision_status.h"
#include "tool/console.h"
#include "tool/exit_codes.h"
#include "tool/commands/host_trust.h"
#include "tool/commands/unattended_run.h"

namespace kanafix::catalog {
struct RevisionEntry;
}

namespace kanafix::tool {

class JsonReport;

class RunReport {
public:
    RunReport(Console& console, const UnattendedOptions& options, const char* command = "revise");

    // How the host folder's manifest was judged (reported as "verified",
    // "testKey" and "signer" in the JSON; each font says whether its
    // revision file is verified).
    void SetHostTrust(const manifest::HostTrust& trust) { hostTrust_ = trust; }
    // The signed host folder's revision files that are not there as its
    // manifest lists them (JSON `hostProblems`): any makes the exit code 23.
    void SetHostProblems(std::vector<HostProblem> problems) { hostProblems_ = std::move(problems); }
    // A revision file found not as listed when the engine read it to revise
    // a font (it changed after the catalogue checked it).
    void AddHostProblem(HostProblem problem) { hostProblems_.push_back(std::move(problem)); }
    // A found font, with the identity of the folder the search found it in.
    void AddFound(const std::string& path, const catalog::RevisionEntry* entry,
                  platform::FileIdentity folder = {});
    // A candidate the search passed over: unreadable (with the reason), or
    // already revised (its fontRevision above the limit).
    void AddUnreadable(const std::string& path, const std::string& reason);
    void AddAlreadyRevised(const std::string& path, const std::string& fontName, uint32_t fontRevision);
    // A candidate that would be revised but costs more than any real copy of
    // the font (`reason` says how): passed over unread.
    void AddPassedOver(const std::string& path, const std::string& fontName, const std::string& reason);
    // A folder the search did not enter, and a revision file the catalogue
    // could not read: both may hide a font that still needs the revision.
    void AddUnsearched(const std::string& folder, const std::string& reason);
    void AddUnreadableRevisionFile(const std::string& path, const std::string& reason);
    // The host folder could not be listed to its end: revision files may
    // have been left out.
    void AddUnreadableHostFolder(const std::string& folder, const std::string& reason);
    // A folder the search's scope left out: matched by `pattern`, or (empty
    // pattern) a file system below a root kept out by --one-file-system.
    void AddExcluded(const std::string& folder, const std::string& pattern);
    // A symbolic link with a font's name: neither followed nor tested.
    void AddSkippedLink(const std::string& path);
    // What the search is about to look at (the dry run and --verbose).
    void PrintScope(const UnattendedOptions& options) const;
    // A candidate whose revised copy already waits to replace it at the next
    // restart (an earlier run found it held open).
    void AddReplacedAtRestart(const std::string& path, const std::string& fontName);
    // What the engine made of found font `index` (fontRevision before and
    // after, the tables patched, whether the revised font's checksums hold),
    // for the dry run's lines and the JSON report.
    void Tried(size_t index, const revise::RevisionOutcome& outcome);
    // Found font `index` was passed over: after the search it could not be
    // opened, had been replaced or no longer passed the eligibility test
    // (`reason` says which). Its message is printed at once.
    void Skipped(size_t index, const std::string& reason);
    // Found font `index` ended with `status`; for a failure in the file
    // steps, `failure` names the step and the system's reason (or the
    // engine's own), when the engine tells them. A font ending with status 0
    // that was held open is `replacedAtRestart`.
    void Done(size_t index, revise::RevisionStatus status, const platform::FileFailure& failure = {},
              bool replacedAtRestart = false);
    // Found font `index` failed (after Done) and the run goes on: its
    // `message` (none when one was printed already) and the step that
    // failed are printed at once, as errors; `faultReason` is why its
    // revision file did not fit it (the report's reason when the engine
    // gave no reason of the system's).
    void FontFailed(size_t index, const std::string& message, const std::string& faultReason);
    // Found font `index` came out of the revision byte for byte as it is
    // installed: its revision is already in place and it was not rewritten
    // (`already-revised`, counted as left untouched).
    void FoundAlreadyRevised(size_t index);

    // The passed-over candidates on standard error (the unreadable ones as
    // errors, shown even when quiet).
    void PrintPassedOver() const;
    // A run that ended before revising anything: `exitCode` after its
    // message. Returns `exitCode`.
    tool::ExitCode Refused(tool::ExitCode exitCode);
    // The same for a run refused before it searched: its JSON result has no
    // counts (null), as nothing was looked for.
    tool::ExitCode RefusedBeforeSearch(tool::ExitCode exitCode) {
        searched_ = false;
        return Refused(exitCode);
    }
    // A search: the found fonts, and the passed-over candidates on standard
    // error. Returns the search's exit code.
    // `stopped`: the search was stopped before it ended; the fonts found
    // so far are listed, the list is said to be partial and the code is the
    // stop's.
    tool::ExitCode FinishSearch(bool stopped = false);
    // The end of a run that `status` ended: 6 after a stop, else that of
    // its first failed font or 0. Prints `failure` (the stop's message),
    // the fonts left as they were, the closing statement and the result
    // line. Returns the exit code.
    tool::ExitCode Finish(revise::RevisionStatus status, const std::string& failure);
    // True when a candidate, a searched folder, a revision file or the host
    // folder could not be read.
    bool HasUnreadable() const;

private:
    enum class Outcome { Found, Revised, ReplacedAtRestart, Failed, Skipped, AlreadyRevised, Unreadable, PassedOver };
    // What the run could not look at (not a font).
    struct NotRead {
        enum class Kind { Folder, RevisionFile, HostFolder };
        std::string path;
        Kind kind = Kind::Folder;
        std::string reason;
    };
    // What the engine told of a font.
    struct FontFacts {
        std::optional<uint32_t> fontRevision;
        std::optional<uint32_t> revisedFontRevision;
        std::vector<std::string> patchedTables;  // tags, in the revision file's order
        bool verifies = false;                   // the revised font's checksum adjustment holds
    };
    struct FontLine {
        std::string path;
        std::string fontName;
        std::string revisionPath;
        platform::FileIdentity folder;
        Outcome outcome = Outcome::Found;
        revise::RevisionStatus status = revise::kStatusOk;
        bool tried = false;  // the engine ran on it and told its facts
        FontFacts facts;
        std::string reason;      // for Unreadable and PassedOver, and with failedStep
        platform::FileReason ownReason = platform::FileReason::None;  // in place of reason, with failedStep
        std::string ownReasonPath;  // what ownReason names
        platform::FileStep failedStep = platform::FileStep::None;  // for Failed, when known
        bool verified = false;   // its revision file is pinned by a signed manifest
    };

    void PrintFontDone(const FontLine& font) const;
    void PrintSkipped(const FontLine& font) const;
    // A failed font's message (none when empty) and the step that failed.
    void PrintFontFailed(const FontLine& font, const std::string& message) const;
    // `failure`, the fonts left as they were, the passed-over candidates,
    // the closing statement and the result line of a run `status` ended.
    void PrintClosing(revise::RevisionStatus status, const std::string& failure) const;
    // "kanafix-tool: COMMAND: message" on standard error (shown even when quiet).
    void PrintErrorLine(const std::string& message) const;
    void PrintResultLine() const;
    // The run as the JSON report's fonts, folders and counts.
    void FillJson(JsonReport& report, const std::string& message) const;
    // Fills the console's JSON report, or prints one when the console has
    // none (a report run without the dispatcher).
    void PrintJson(tool::ExitCode exitCode, const std::string& message) const;
    std::string OutcomeName(const FontLine& font) const;
    size_t Count(Outcome outcome) const;
    // Found and passed-over fonts waiting for the restart.
    size_t CountAwaitingRestart() const;
    // The exit code of a run whose fonts all ended with `status`.
    tool::ExitCode ExitCodeOf(revise::RevisionStatus status) const;
    // `exitCode`, or 23 in its place when the host folder has problems and
    // the code is that of a run that went its way (a refused folder, a stop,
    // a refused start and wrong arguments keep theirs).
    tool::ExitCode WithHostProblems(tool::ExitCode exitCode) const;

    Console& console_;
    std::string command_;
    bool dryRun_;
    bool searched_ = true;
    bool quiet_;
    bool json_;
    bool verbose_;
    std::vector<std::string> roots_;
    std::vector<std::string> excludePatterns_;
    bool oneFileSystem_;
    // Folders left out by the scope (pattern empty: another file system),
    // and links with a font's name.
    std::vector<std::pair<std::string, std::string>> excluded_;
    std::vector<std::string> skippedLinks_;
    std::vector<FontLine> found_;
    std::vector<FontLine> passedOver_;
    std::vector<NotRead> notRead_;
    // The first error line printed, for the JSON result's message.
    mutable std::string firstError_;
    std::vector<HostProblem> hostProblems_;
    manifest::HostTrust hostTrust_;
};

}  // namespace kanafix::tool
