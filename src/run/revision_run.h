// One revision run, free of any window system, shared by the wizard and
// `kanafix-tool revise`: prepare (catalogue, environment checks), search the
// roots, revise each found font, and the outcome with its closing message.
// The run owns the catalogue for its lifetime and the machine's run lock
// while it holds it; a RunObserver shows what happens and answers the few
// questions the run asks.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "catalog/revision_catalog.h"
#include "platform/platform.h"
#include "revise/revision_status.h"
#include "run/closing_message.h"
#include "run/run_observer.h"

namespace kanafix::run {

struct RunOptions {
    std::string hostFolder;  // empty: the default host folder (catalog/host_folder.h)
    // Each font is built and verified in a temporary file only: nothing is
    // changed, so neither rights nor the run lock are needed.
    bool dryRun = false;
    // What the search leaves out, and whether it keeps the candidates and
    // folders it passed over, with why.
    catalog::SearchOptions search;
    // A font that is no longer the one the search found (another user's font
    // may change under the run) is left out and the run goes on; otherwise
    // it ends the run like any failure.
    bool passOverChangedFonts = false;
    // A font that fails goes on record (its observer is told) and the run
    // goes on with the next one; only a stop ends it. Otherwise the first
    // failure ends the run (the wizard's rule).
    bool goOnPastFailures = false;
    // How a signed host folder's release is judged (an administrator may
    // take an older release on purpose).
    manifest::ReleasePolicy releasePolicy;
};

// Why a run ended before its search.
enum class Refusal {
    None,
    VersionQueryFailed,  // message 109
    UnsupportedSystem,   // message 110
    NoRights,            // message 111
    NotStarted,          // the observer did not approve the start
    NoRevisionFiles,     // message 112
};

struct Outcome {
    // 6 after a stop; else the status of the first font that failed (0 when
    // none did).
    revise::RevisionStatus status = revise::kStatusOk;
    // The found font that ended the run, or (going on past failures) the
    // first one that failed, or the last one revised; the count of found
    // fonts when none was.
    size_t fontIndex = 0;
    ClosingMessage message;
    // A font of a signed folder was replaced, but the machine's record of
    // the release applied could not be written: why (empty when it was, or
    // when nothing needed recording).
    platform::FileFailure releaseNotRecorded;
    // Found fonts that failed (going on past failures, there may be more
    // than one).
    size_t failedFonts = 0;
};

class RevisionRun {
public:
    explicit RevisionRun(RunOptions options);
    // Releases the catalogue it loaded, and the run lock if it is still held.
    ~RevisionRun();
    RevisionRun(const RevisionRun&) = delete;
    RevisionRun& operator=(const RevisionRun&) = delete;

    // Builds the catalogue from the host folder (once; later calls return it).
    catalog::RevisionCatalog& LoadCatalogue();
    // The catalogue first, then the environment checks (rights only for a
    // run that changes fonts), the observer's approval, and at least one
    // revision file.
    Refusal Prepare(RunObserver& observer);

    // Claims the machine's run lock: one run at a time (another wizard under
    // another name, or kanafix-tool revise), as two runs would revise a font
    // twice. Held until ReleaseRunLock or the end of the run.
    platform::LockStatus ClaimRunLock(platform::FileFailure& failure);
    void ReleaseRunLock();

    // Searches the given folders, each as a fixed drive in the order given,
    // or the machine's drives when none are given; the fonts found join the
    // catalogue's. What the search found and passed over is kept.
    const catalog::SearchResult& Search(const std::vector<std::string>& roots, RunObserver& observer);
    const catalog::SearchResult& LastSearch() const { return search_; }
    size_t FoundFontCount() const;
    const catalog::FoundFont& FoundFontAt(size_t index) const;

    // Revises every found font not marked to skip, in the order found, each
    // with a fresh engine; a stop ends the run, and so does the first
    // failure unless the options go on past failures.
    Outcome Revise(RunObserver& observer);

private:
    FontResult ReviseOne(size_t index, RunObserver& observer);
    // After a font of a signed folder was replaced: the folder's release is
    // recorded as applied on this machine (once per run).
    void RecordRelease(Outcome& outcome);
    ClosingMessage ClosingMessageFor(revise::RevisionStatus status, size_t fontIndex) const;

    RunOptions options_;
    catalog::RevisionCatalog* catalogue_ = nullptr;
    std::unique_ptr<platform::RunLock> runLock_;
    catalog::SearchResult search_;
    bool releaseRecorded_ = false;
};

}  // namespace kanafix::run
