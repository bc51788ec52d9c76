// Reaching an installed font through its folder: the folder opened without
// following links (and checked against the folder the search saw), the font
// opened in it and read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "revise/byte_buffer.h"

namespace kanafix::revise {

// The folder part of `path` (ending with its separator) and the file name.
struct FontLocation {
    std::string folder;
    std::string name;
};
FontLocation SplitFontPath(const std::string& path);

// Opens the folder of `path` without following any link; when `expected` is
// known, the folder must be that one. Null (with `failure` filled) otherwise.
std::unique_ptr<platform::OpenFolder> OpenFontFolder(const std::string& path,
                                                     platform::FileIdentity expected,
                                                     platform::FileFailure& failure);

// Reads the whole regular file `name` of `folder` (at most `maxSize` bytes)
// and reports which file it was, with its owner, mode and times. A file
// with holes (a sparse file) is not read: TooLarge, as for one past `maxSize`.
platform::FileStatus ReadFontFile(platform::OpenFolder& folder, const std::string& name,
                                  std::vector<uint8_t>& out, uint64_t maxSize,
                                  platform::FileIdentity* identity = nullptr,
                                  platform::FileAttributes* attributes = nullptr);
// The same into a buffer that is not cleared first.
platform::FileStatus ReadFontFile(platform::OpenFolder& folder, const std::string& name,
                                  ByteBuffer& out, uint64_t maxSize,
                                  platform::FileIdentity* identity = nullptr,
                                  platform::FileAttributes* attributes = nullptr);

}  // namespace kanafix::revise
