/*
 * Each source fills the caller's image with the whole font and reports a file status; only the
 * folder source passes the facts on to be filled.
 */
#include "revise/font_source.h"

#include <vector>

#include "otf/limits.h"
#include "revise/installed_font_file.h"

namespace kanafix::revise {

platform::FileStatus FolderFontSource::Read(ByteBuffer& image, ReadFontFacts& facts) {
    return ReadFontFile(folder_, name_, image, otf::kLargestFile, &facts.identity, &facts.attributes);
}

platform::FileStatus PathFontSource::Read(ByteBuffer& image, ReadFontFacts& facts) {
    (void)facts;  // a path gives no held file
    std::vector<uint8_t> bytes;
    const platform::FileStatus read = platform::Files().ReadWholeFile(path_, bytes, otf::kLargestFile);
    if (read != platform::FileStatus::Ok) {
        // Without this, a failed read would leave the image's earlier bytes in place.
        image.Release();
        return read;
    }
    // Too little memory for the copy counts as ReadFailed, with the image empty.
    return image.CopyFrom(bytes) ? platform::FileStatus::Ok : platform::FileStatus::ReadFailed;
}

platform::FileStatus BytesFontSource::Read(ByteBuffer& image, ReadFontFacts& facts) {
    (void)facts;
    return image.CopyFrom(bytes_) ? platform::FileStatus::Ok : platform::FileStatus::ReadFailed;
}

}  // namespace kanafix::revise
