#include "revise/font_reviser.h"

#include "otf/byte_order.h"

namespace kanafix::revise {

const char* const KnownTableTags[15] = {
    "BASE", "CFF ", "GPOS", "GSUB", "OS/2", "VORG", "cmap", "head",
    "hhea", "hmtx", "maxp", "name", "post", "vhea", "vmtx",
};

FontReviser::FontReviser() {
    kind = otf::kKindFontReviser;
}

FontReviser::~FontReviser() {
    Reset();
}

void FontReviser::Reset() {
    // The table records point into the installed image: they go first.
    installedTables.clear();
    std::vector<uint8_t>().swap(installedImage);
    revisionFile.reset();
    std::vector<uint8_t>().swap(newImage);
    revisionFault = RevisionFault::None;
}

otf::TableRecord* FontReviser::FindTable(const char* tagText) {
    for (const auto& table : installedTables) {
        if (otf::TagTextEquals(table->tagText, tagText)) {
            return table.get();
        }
    }
    return nullptr;
}

}  // namespace kanafix::revise
