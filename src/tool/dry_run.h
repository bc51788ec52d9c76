// A revision that stops short of the installed font: the revised font is
// built by the engine's own sequence, written to an unnamed temporary file
// and verified there. Used by `kanafix-tool revise --dry-run`.
#pragma once

#include "platform/platform.h"
#include "revise/font_reviser.h"
#include "revise/revision_status.h"
#include "revise/revision_target.h"

namespace kanafix::tool {

// `failure`, when given, receives what failed on status 2; `changed`, when
// given, whether the font failed because it changed since the search.
revise::RevisionStatus DryRunFont(const revise::RevisionTarget& target, revise::ProgressCallback callback,
                                  void* context, int fontCount, int fontIndex,
                                  platform::FileFailure* failure = nullptr,
                                  revise::ChangedSinceSearch* changed = nullptr);

}  // namespace kanafix::tool
