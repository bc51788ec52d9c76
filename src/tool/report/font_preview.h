// What a revision will make of one installed font, worked out in memory by
// the engine's own in-memory revision: the fontRevision before and after,
// the tables the revision file patches, and whether the revised font's
// checksums hold. For the dry run's report and the JSON results; it changes
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "revise/revision_status.h"

namespace kanafix::tool {

struct FontPreview {
    bool fontRead = false;              // the installed font could be read and has a head table
    uint32_t fontRevision = 0;
    bool revised = false;               // the engine revised it in memory (status 0)
    revise::RevisionStatus status = revise::kStatusOk;
    uint32_t revisedFontRevision = 0;
    std::vector<std::string> patchedTables;  // tags, in the revision file's order
    bool verifies = false;              // the revised font's checksum adjustment holds
};

// The font is read through its folder, which must still be the one with
// `folderIdentity` (when known), never through a link.
FontPreview PreviewRevision(const std::string& fontPath, platform::FileIdentity folderIdentity,
                            const std::string& revisionPath);

// The head table's fontRevision of a font image; false when there is none.
bool ReadFontRevision(const std::vector<uint8_t>& image, uint32_t& fontRevision);

}  // namespace kanafix::tool
