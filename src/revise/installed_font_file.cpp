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
        // Another folder under the same path: no system error, a reason of
        // the engine's own.
        failure = {platform::FileStep::OpenFontFolder, {}, platform::FileError::None,
                   platform::FileReason::FolderNoLongerTheOneFound};
        return nullptr;
    }
    return folder;
}

namespace {

// Opens `name` in `folder` and reads it whole into the bytes `allocate`
// gives for its size (an empty span when there is no memory).
template <typename Allocate>
platform::FileStatus ReadWhole(platform::OpenFolder& folder, const std::string& name, uint64_t maxSize,
                               platform::FileIdentity* identity, platform::FileAttributes* attributes,
                               Allocate allocate) {
    std::unique_ptr<platform::ReadableFile> file;
    const platform::FileStatus opened = folder.OpenFile(name, file);
    if (opened != platform::FileStatus::Ok) {
        return opened;
    }
    // A file with holes reads as far more than it costs its owner: the
    // search passes such a font over, so it has changed since.
    if (file->Size() > maxSize || file->HasHoles()) {
        return platform::FileStatus::TooLarge;
    }
    const auto size = static_cast<size_t>(file->Size());
    const std::span<uint8_t> bytes = allocate(size);
    if (bytes.size() != size || !file->ReadAt(0, bytes)) {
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

}  // namespace

platform::FileStatus ReadFontFile(platform::OpenFolder& folder, const std::string& name,
                                  std::vector<uint8_t>& out, uint64_t maxSize,
                                  platform::FileIdentity* identity,
                                  platform::FileAttributes* attributes) {
    out.clear();
    const platform::FileStatus status =
        ReadWhole(folder, name, maxSize, identity, attributes, [&](size_t size) -> std::span<uint8_t> {
            try {
                out.resize(size);
            } catch (const std::bad_alloc&) {
                return {};
            }
            return out;
        });
    if (status != platform::FileStatus::Ok) {
        out.clear();
    }
    return status;
}

platform::FileStatus ReadFontFile(platform::OpenFolder& folder, const std::string& name,
                                  ByteBuffer& out, uint64_t maxSize,
                                  platform::FileIdentity* identity,
                                  platform::FileAttributes* attributes) {
    out.Release();
    const platform::FileStatus status =
        ReadWhole(folder, name, maxSize, identity, attributes, [&](size_t size) -> std::span<uint8_t> {
            if (!out.Allocate(size)) {
                return {};
            }
            return {out.data(), out.size()};
        });
    if (status != platform::FileStatus::Ok) {
        out.Release();
    }
    return status;
}

}  // namespace kanafix::revise
