/*
 * Takes a revision from the environment checks through the font search to the revising of each
 * font found and the closing message. Prepare and Search load the catalogue on first use, and the
 * later steps read the found fonts from it. The caller's observer is passed into the search and
 * the engine, and its answers go back to them. Before the catalogue is loaded the font count is 0,
 * but FoundFontAt must not be called.
 */
#include "run/revision_run.h"

#include <utility>

#include "env/environment.h"
#include "manifest/release_record.h"
#include "revise/font_reviser.h"

namespace kanafix::run {
namespace {

// The search's reports, answered by the run's observer.
class SearchReports : public catalog::SearchObserver {
public:
    explicit SearchReports(RunObserver& observer) : observer_(observer) {}
    int OnSearchEvent(const catalog::SearchEvent& event) override { return observer_.OnSearchProgress(event); }

private:
    RunObserver& observer_;
};

// The engine's callback, answered by the observer.
int ReportFontProgress(const revise::ProgressEvent& event, void* context) {
    // `context` is the observer address that ReviseOne puts into the options, so the cast must
    // name that same type.
    return static_cast<RunObserver*>(context)->OnFontProgress(event);
}

Refusal RefusalFor(env::EnvironmentVerdict verdict) {
    switch (verdict) {
        case env::EnvironmentVerdict::VersionQueryFailed:
            return Refusal::VersionQueryFailed;
        case env::EnvironmentVerdict::UnsupportedSystem:
            return Refusal::UnsupportedSystem;
        case env::EnvironmentVerdict::NoRights:
            return Refusal::NoRights;
        case env::EnvironmentVerdict::Ok:
        default:
            return Refusal::None;
    }
}

}  // namespace

RevisionRun::RevisionRun(RunOptions options) : options_(std::move(options)) {}

RevisionRun::~RevisionRun() {
    // The lock goes first, then the catalogue, which is released only if this run loaded it.
    runLock_.reset();
    if (catalogue_ != nullptr) {
        catalog::RevisionCatalog::Release();
    }
}

catalog::RevisionCatalog& RevisionRun::LoadCatalogue() {
    // The host folder and release policy count only on the first call; later calls return the same
    // catalogue.
    if (catalogue_ == nullptr) {
        catalogue_ = options_.hostFolder.empty()
                         ? &catalog::RevisionCatalog::Instance(options_.releasePolicy)
                         : &catalog::RevisionCatalog::InstanceForHost(options_.hostFolder, options_.releasePolicy);
    }
    return *catalogue_;
}

Refusal RevisionRun::Prepare(RunObserver& observer) {
    // The catalogue is built before any check.
    const catalog::RevisionCatalog& catalogue = LoadCatalogue();
    const Refusal refusal = RefusalFor(env::CheckEnvironment(!options_.dryRun));
    if (refusal != Refusal::None) {
        return refusal;
    }
    // Approval is asked only once the environment has passed, and an empty catalogue is reported
    // only after approval.
    if (!observer.ApproveStart()) {
        return Refusal::NotStarted;
    }
    return catalogue.EntryCount() == 0 ? Refusal::NoRevisionFiles : Refusal::None;
}

platform::LockStatus RevisionRun::ClaimRunLock(platform::FileFailure& failure) {
    // A lock already held counts as claimed, and `failure` is left untouched.
    if (runLock_) {
        return platform::LockStatus::Claimed;
    }
    return platform::Process().ClaimRunLock(runLock_, failure);
}

void RevisionRun::ReleaseRunLock() {
    runLock_.reset();
}

const catalog::SearchResult& RevisionRun::Search(const std::vector<std::string>& roots, RunObserver& observer) {
    catalog::RevisionCatalog& catalogue = LoadCatalogue();
    SearchReports reports(observer);
    // The result is kept in the member, so the reference returned earlier shows the new result
    // after another search.
    search_ = roots.empty() ? catalogue.SearchInstalledFonts(options_.search, reports)
                            : catalogue.SearchInstalledFonts(catalog::FoldersAsFixedDrives(roots), options_.search,
                                                             reports);
    return search_;
}

size_t RevisionRun::FoundFontCount() const {
    return catalogue_ != nullptr ? catalogue_->FoundFontCount() : 0;
}

const catalog::FoundFont& RevisionRun::FoundFontAt(size_t index) const {
    return catalogue_->FoundFontAt(index);
}

Outcome RevisionRun::Revise(RunObserver& observer) {
    Outcome outcome;
    const size_t count = FoundFontCount();
    outcome.fontIndex = count;
    for (size_t i = 0; i < count; ++i) {
        // Until a font fails, the index follows the loop, skipped fonts included, so success names
        // the last font found. With no fonts it stays equal to the count, which ClosingMessageFor
        // takes as no font.
        if (outcome.failedFonts == 0) {
            outcome.fontIndex = i;
        }
        if (FoundFontAt(i).skip != 0) {
            continue;
        }
        observer.OnFontStart(i);
        FontResult result = ReviseOne(i, observer);
        // This comes before the status is looked at, so a replaced font counts for the release
        // whatever its status.
        if (result.replaced || result.replacedAtRestart) {
            RecordRelease(outcome);
        }
        // A failure on a font that changed since the search is passed over: it neither counts as
        // failed nor sets the outcome. The flag is set before OnFontEnd so that the observer sees
        // it.
        result.passedOver = options_.passOverChangedFonts && result.status != revise::kStatusOk &&
                            result.status != revise::kStatusStopped &&
                            result.changed != revise::ChangedSinceSearch::No;
        observer.OnFontEnd(i, result);
        if (result.passedOver || result.status == revise::kStatusOk) {
            continue;
        }
        // A stop ends the run even when failures are tolerated, and replaces the status and index
        // of an earlier failure.
        if (result.status == revise::kStatusStopped) {
            outcome.status = result.status;
            outcome.fontIndex = i;
            break;
        }
        // Only the first failure sets the outcome. If fonts 1 and 2 of three fail with statuses 8
        // and 2 and the run goes on, the outcome keeps status 8 and index 1, with failedFonts at
        // 2.
        if (outcome.failedFonts++ == 0) {
            outcome.status = result.status;
            outcome.fontIndex = i;
        }
        // One user's font that does not fit its revision file must not keep
        // the fonts after it from being revised: each failure leaves its
        // font as it was and nothing behind, so the next font is tried.
        if (!options_.goOnPastFailures) {
            break;
        }
    }
    outcome.message = ClosingMessageFor(outcome.status, outcome.fontIndex);
    return outcome;
}

FontResult RevisionRun::ReviseOne(size_t index, RunObserver& observer) {
    const revise::RevisionTarget target = catalogue_->MakeRevisionTarget(FoundFontAt(index));
    revise::RevisionOptions revision{ReportFontProgress, &observer, static_cast<int>(FoundFontCount()),
                                     static_cast<int>(index), {}};
    // A dry run leaves before the copy callback is set, so the observer is never asked to keep a
    // copy.
    if (options_.dryRun) {
        return {revise::FontReviser::DryRunFont(target, revision)};
    }
    if (observer.KeepsCopies()) {
        revision.keepCopy = [&observer](const revise::InstalledCopy& installed, platform::FileFailure& failure) {
            return observer.KeepCopy(installed, failure);
        };
    }
    return {revise::FontReviser::ReviseFont(target, revision)};
}

void RevisionRun::RecordRelease(Outcome& outcome) {
    const manifest::HostTrust& trust = catalogue_->HostReport().trust;
    if (releaseRecorded_ || options_.dryRun || trust.status != manifest::HostStatus::Verified) {
        return;
    }
    // Set before the call, so recording is tried at most once per run, even if it fails and more
    // fonts are replaced.
    releaseRecorded_ = true;
    manifest::RecordAppliedRelease(trust.release, options_.releasePolicy.allowOlderRelease,
                                   outcome.releaseNotRecorded);
}

ClosingMessage RevisionRun::ClosingMessageFor(revise::RevisionStatus status, size_t fontIndex) const {
    if (fontIndex >= FoundFontCount()) {
        return ChooseClosingMessage(status, "", "");
    }
    const catalog::FoundFont& font = FoundFontAt(fontIndex);
    std::string revisionPath;
    // The revision path is looked up for this status alone; a font without a catalogue entry gives
    // an empty path.
    if (status == revise::kStatusRevisionUnreadable) {
        const catalog::RevisionEntry* entry = catalogue_->FindEntryForFont(font);
        revisionPath = entry != nullptr ? entry->revisionPath : "";
    }
    return ChooseClosingMessage(status, font.path, revisionPath);
}

}  // namespace kanafix::run
