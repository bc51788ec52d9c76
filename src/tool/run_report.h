// What a search or a revision run did with each font, told as it happens
// and summed up at the end: a line per font, the closing statement, the
// result line with the counts, and on request the whole as one JSON object
// on standard output (for fleets that collect results).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "revise/revision_status.h"
#include "tool/console.h"
#include "tool/font_preview.h"
#include "tool/unattended_run.h"

namespace kanafix::catalog {
struct RevisionEntry;
}

namespace kanafix::tool {

class JsonReport;

class RunReport {
public:
    RunReport(Console& console, const UnattendedOptions& options, const char* command = "revise");

    // Whether the host folder's signed manifest was verified (reported as
    // "verified" in the JSON; each font says whether its revision is).
    void SetHostVerified(bool verified) { hostVerified_ = verified; }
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
    // Works out, in memory, what the revision makes of found font `index`.
    void Preview(size_t index);
    // The backup of found font `index` failed (its message is printed).
    void BackupFailed(size_t index);
    bool FailureExplained(size_t index) const;
    // Found font `index` was passed over: after the search it could not be
    // opened, had been replaced or no longer passed the eligibility test
    // (`reason` says which). Its message is printed at once.
    void Skipped(size_t index, const std::string& reason);
    // Found font `index` ended with `status`; for a failure in the file
    // steps, `failedStep` names the step (as the engine words it) and
    // `reason` the system's reason, when the engine tells them. A font
    // ending with status 0 that was held open is `replacedAtRestart`.
    void Done(size_t index, revise::RevisionStatus status, const std::string& failedStep = "",
              const std::string& reason = "", bool replacedAtRestart = false);
    // Found font `index` came out of the revision byte for byte as it is
    // installed: its revision is already in place and it was not rewritten
    // (`already-revised`, counted as left untouched).
    void FoundAlreadyRevised(size_t index);

    // The passed-over candidates on standard error (the unreadable ones as
    // errors, shown even when quiet).
    void PrintPassedOver() const;
    // A run that ended before revising anything: `exitCode` after its
    // message. Returns `exitCode`.
    int Refused(int exitCode);
    // A search: the found fonts, and the passed-over candidates on standard
    // error. Returns 0.
    int FinishSearch();
    // The end of a run whose last font ended with `status`: `failure` (the
    // message for a failed font, if not given yet), the fonts left as they
    // were, the closing statement, the result line. Returns the exit code.
    int Finish(revise::RevisionStatus status, const std::string& failure);

private:
    enum class Outcome { Found, Revised, ReplacedAtRestart, Failed, Skipped, AlreadyRevised, Unreadable, PassedOver };
    // What the run could not look at (not a font).
    struct NotRead {
        std::string path;
        bool folder = false;  // else a revision file
        std::string reason;
    };
    struct FontLine {
        std::string path;
        std::string fontName;
        std::string revisionPath;
        platform::FileIdentity folder;
        Outcome outcome = Outcome::Found;
        revise::RevisionStatus status = revise::kStatusOk;
        bool previewed = false;
        FontPreview preview;
        bool backupFailed = false;
        std::string reason;      // for Unreadable and PassedOver, and with failedStep
        std::string failedStep;  // for Failed, when known
        bool verified = false;   // its revision file is pinned by a signed manifest
    };

    void PrintFontDone(const FontLine& font) const;
    void PrintResultLine() const;
    // The run as the JSON report's fonts, folders and counts.
    void FillJson(JsonReport& report, const std::string& message) const;
    // Fills the console's JSON report, or prints one when the console has
    // none (a report run without the dispatcher).
    void PrintJson(int exitCode, const std::string& message) const;
    std::string OutcomeName(const FontLine& font) const;
    size_t Count(Outcome outcome) const;
    // Found and passed-over fonts waiting for the restart.
    size_t CountAwaitingRestart() const;
    bool HasUnreadable() const;
    // The exit code of a run whose fonts all ended with `status`.
    int ExitCode(revise::RevisionStatus status) const;

    Console& console_;
    std::string command_;
    bool dryRun_;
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
    bool hostVerified_ = false;
};

}  // namespace kanafix::tool
