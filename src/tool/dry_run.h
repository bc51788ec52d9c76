// A revision that stops short of the installed font: the revised font is
// built into a temporary file and verified there, then the temporary file is
// deleted. Used by `kanafix-tool revise --dry-run`.
#pragma once

#include <string>

#include "revise/revision_status.h"

namespace kanafix::tool {

revise::RevisionStatus DryRunFont(const std::string& path, revise::ProgressCallback callback,
                                  void* context, int fontCount, int fontIndex);

}  // namespace kanafix::tool
