#include "revise/installed_font_file.h"

#include <new>

namespace kanafix::revise {

FontLocation SplitFontPath(const std::string& path) {
    return {platform::FolderOf(path), platform::FileNameOf(path)};
}

std::unique_ptr<platform::OpenFolder> OpenFontFolder(const std::string& path,
                                                     platform::FileIdentity expected,
                                                     platform::FileFailure& failure) {
    const FontLocation location = SplitFontPath(path);
    std::unique_ptr<platform::OpenFolder> folder =
        platform::Files().OpenFolderNoLinks(location.folder, &failure);
    if (folder && expected.Known() && folder->Identity() != expected) {
        failure.step = "open the font's folder";
        failure.reason = "the folder is no longer the one the search found";
        return nullptr;
    }
    return folder;
}

platform::FileStatus ReadFontFile(platform::OpenFolder& folder, const std::string& name,
                                  std::vector<uint8_t>& out, uint64_t maxSize,
                                  platform::FileIdentity* identity,
                                  platform::FileAttributes* attributes) {
    out.clear();
    std::unique_ptr<platform::ReadableFile> file;
    const platform::FileStatus opened = folder.OpenFile(name, file);
    if (opened != platform::FileStatus::Ok) {
        return opened;
    }
    if (file->Size() > maxSize) {
        return platform::FileStatus::TooLarge;
    }
    try {
        out.resize(static_cast<size_t>(file->Size()));
    } catch (const std::bad_alloc&) {
        return platform::FileStatus::ReadFailed;
    }
    if (!file->ReadAt(0, out)) {
        out.clear();
        return platform::FileStatus::ReadFailed;
    }
    if (identity != nullptr) {
        *identity = file->Identity();
    }
    if (attributes != nullptr) {
        *attributes = file->Attributes();
    }
    return platform::FileStatus::Ok;
}

}  // namespace kanafix::revise
