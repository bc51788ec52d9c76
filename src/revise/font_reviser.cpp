#include "revise/font_reviser.h"

#include <algorithm>

#include "otf/byte_order.h"
#include "otf/limits.h"
#include "revise/serial_strings.h"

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
    ReleaseInstalledFont();
    revisionFile.reset();
    newImage.Release();
    revisionFault = RevisionFault::None;
}

void FontReviser::ReleaseInstalledFont() {
    // The table records point into the image: they go first.
    installedTables.clear();
    installedView_ = otf::FontView();
    installedImage.Release();
}

otf::TableRecord* FontReviser::FindTable(const char* tagText) {
    for (const auto& table : installedTables) {
        if (otf::TagTextEquals(table->tagText, tagText)) {
            return table.get();
        }
    }
    return nullptr;
}

InstalledFont FontReviser::Installed() const {
    return InstalledFont{{installedImage.data(), installedImage.size()}, sfntHeader, installedTables,
                         macSerial, winSerial};
}

RevisionStatus FontReviser::WriteSerialStrings(const otf::SfntHeader& /*header: the revised image has its own*/,
                                               const ProgressReporter& progress) {
    return revise::WriteSerialStrings({newImage.data(), newImage.size()}, macSerial, winSerial, progress);
}

RevisionStatus FontReviser::AdjustChecksum(const otf::SfntHeader& /*header: the revised image has its own*/,
                                           const ProgressReporter& progress) {
    const std::span<uint8_t> image(newImage.data(), newImage.size());
    const RevisionStatus status = revise::AdjustChecksum(image, progress, imageWordSum_);
    writtenSum = imageWordSum_ - otf::FinalPartialWord(image.data(), image.size());
    return status;
}

bool FontReviser::LeaveUnchangedFont() {
    alreadyRevised = newImage.size() != 0 && newImage.size() == installedImage.size() &&
                     std::equal(newImage.data(), newImage.data() + newImage.size(), installedImage.data());
    if (alreadyRevised) {
        ReleaseInstalledFont();
        newImage.Release();
    }
    return alreadyRevised;
}

int FontReviser::VerifyWrittenFont(const std::string& path, uint32_t expected) {
    std::vector<uint8_t> bytes;
    if (platform::Files().ReadWholeFile(path, bytes, otf::kLargestFile) != platform::FileStatus::Ok ||
        bytes.empty()) {
        return 0;
    }
    return otf::WholeWordSum(bytes.data(), bytes.size()) == expected ? 1 : 0;
}

}  // namespace kanafix::revise
