// What a front end (the wizard's dialogs, kanafix-tool's printer) is told
// while a revision run goes on, and the few answers it gives the run.
#pragma once

#include <cstddef>

#include "catalog/search_event.h"
#include "platform/platform.h"
#include "revise/revision_outcome.h"
#include "revise/revision_status.h"

namespace kanafix::run {

// What became of one found font: the engine's outcome, and whether the run
// passed the font over.
struct FontResult : revise::RevisionOutcome {
    // The font was no longer the one the search found and, as the run's
    // options ask, was left out without ending the run.
    bool passedOver = false;
};

class RunObserver {
public:
    virtual ~RunObserver() = default;

    // Between the environment checks and the look at the catalogue (the
    // wizard's start dialog): false ends the run before anything is searched.
    virtual bool ApproveStart() { return true; }

    // One report of the search; nonzero stops the search, which keeps what
    // it found.
    virtual int OnSearchProgress(const catalog::SearchEvent& event) = 0;

    // Before found font `index` is revised (fonts marked to skip are not).
    virtual void OnFontStart(size_t /*index*/) {}
    // One progress report of the engine; nonzero asks it to stop.
    virtual int OnFontProgress(const revise::ProgressEvent& event) = 0;
    // True when the installed bytes of each font are to be kept (KeepCopy)
    // before the font is replaced.
    virtual bool KeepsCopies() const { return false; }
    // Keeps the copy of the font about to be replaced; false (with
    // `failure`) leaves the font as it was.
    virtual bool KeepCopy(const revise::InstalledCopy& /*installed*/, platform::FileFailure& /*failure*/) {
        return true;
    }
    // After found font `index` was revised (or tried).
    virtual void OnFontEnd(size_t /*index*/, const FontResult& /*result*/) {}
};

}  // namespace kanafix::run
