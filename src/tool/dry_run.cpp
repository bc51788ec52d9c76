/*
 * Runs the reviser's dry run for one font and hands back its status, with the details of a failure
 * for callers that ask.
 */
#include "tool/dry_run.h"

#include "revise/font_reviser.h"

namespace kanafix::tool {

revise::RevisionStatus DryRunFont(const revise::RevisionTarget& target, revise::ProgressCallback callback,
                                  void* context, int fontCount, int fontIndex,
                                  platform::FileFailure* failure, revise::ChangedSinceSearch* changed) {
    revise::FontReviser reviser;
    const revise::RevisionStatus status = reviser.DryRunFont(target, callback, context, fontCount, fontIndex);
    // Both details live in the local reviser, so they are copied out before it goes, whatever the
    // status was.
    if (failure != nullptr) {
        *failure = reviser.failure;
    }
    if (changed != nullptr) {
        *changed = reviser.changed;
    }
    return status;
}

}  // namespace kanafix::tool
