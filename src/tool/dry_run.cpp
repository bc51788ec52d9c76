#include "tool/dry_run.h"

#include "catalog/revision_catalog.h"
#include "revise/font_reviser.h"
#include "revise/temporary_file.h"

namespace kanafix::tool {

// The engine's own steps up to the temporary file, then its verification on
// that file instead of on the installed font.
revise::RevisionStatus DryRunFont(const std::string& path, revise::ProgressCallback callback,
                                  void* context, int fontCount, int fontIndex) {
    revise::FontReviser reviser;
    revise::RevisionStatus status =
        reviser.LoadInstalledFont(path, callback, context, fontCount, fontIndex);
    if (status != revise::kStatusOk) {
        return status;
    }
    if (reviser.ReadInstalledSerials() != 1) {
        return revise::kStatusFontUnusable;
    }
    const catalog::RevisionEntry* entry = catalog::RevisionCatalog::Instance().FindEntryForFont(path);
    if (entry == nullptr) {
        return revise::kStatusFontUnusable;
    }
    revise::TemporaryFile temporary = revise::TemporaryFile::Make();
    status = reviser.AssembleRevisedFont(path, entry, temporary, callback, context, fontCount, fontIndex);
    if (status == revise::kStatusOk && reviser.VerifyWrittenFont(temporary.path, reviser.writtenSum) != 1) {
        status = revise::kStatusNotInstalled;
    }
    temporary.Remove();
    return status;
}

}  // namespace kanafix::tool
