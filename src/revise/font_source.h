// Where the per-font worker gets what it revises: the installed font (from
// a held folder and a name, from a path, or from bytes in memory) and the
// revision file (from a path or from bytes).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/platform.h"
#include "revise/byte_buffer.h"
#include "manifest/manifest.h"

namespace kanafix::revise {

// Which file an installed font was read from, as the read saw it.
struct ReadFontFacts {
    platform::FileIdentity identity;
    platform::FileAttributes attributes;
};

class FontSource {
public:
    virtual ~FontSource() = default;
    // The font as reports name it.
    virtual const std::string& Path() const = 0;
    // Reads the whole font into `image`; `facts` says which file it was
    // when the source knows.
    virtual platform::FileStatus Read(ByteBuffer& image, ReadFontFacts& facts) = 0;
};

// The font `name` of a folder held open (never reached by its path again).
class FolderFontSource : public FontSource {
public:
    FolderFontSource(platform::OpenFolder& folder, std::string name, const std::string& path)
        : folder_(folder), name_(std::move(name)), path_(path) {}
    const std::string& Path() const override { return path_; }
    platform::FileStatus Read(ByteBuffer& image, ReadFontFacts& facts) override;

private:
    platform::OpenFolder& folder_;
    std::string name_;
    const std::string& path_;
};

// A font file named by its path.
class PathFontSource : public FontSource {
public:
    explicit PathFontSource(const std::string& path) : path_(path) {}
    const std::string& Path() const override { return path_; }
    platform::FileStatus Read(ByteBuffer& image, ReadFontFacts& facts) override;

private:
    const std::string& path_;
};

// A font held in memory; it has no path.
class BytesFontSource : public FontSource {
public:
    explicit BytesFontSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    const std::string& Path() const override { return path_; }
    platform::FileStatus Read(ByteBuffer& image, ReadFontFacts& facts) override;

private:
    std::span<const uint8_t> bytes_;
    std::string path_;
};

// The revision file: read from `path`, or taken from `bytes` when given.
struct RevisionSource {
    const std::string& path;
    const std::vector<uint8_t>* bytes = nullptr;
    // What a signed manifest pins of the file and its result; null when
    // nothing is pinned.
    const manifest::RevisionPins* pins = nullptr;
};

}  // namespace kanafix::revise
