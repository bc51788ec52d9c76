// Whether an installed font may be revised with a revision file: an
// OpenType CFF font whose head fontRevision is within the revision file's
// limit and whose fifth name record reads the revision file's font name.
//
// The test reads only what it looks at: the offset table, the directory,
// and the head and name tables (each no longer than the part a parse can
// ever use), so a huge or sparse candidate costs no more than a small one.
// The loaded font is tested again the same way before it is revised.
#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

#include "otf/head_table.h"
#include "otf/name_table.h"
#include "otf/sfnt_header.h"
#include "revise/font_reviser.h"
#include "revise/installed_font_file.h"

namespace kanafix::revise {
namespace {

// Reads out.size() bytes at an offset of the candidate; false when they
// are not all there.
using RangeReader = std::function<bool(uint64_t offset, std::span<uint8_t> out)>;

// The longest table the system can pad (as TableRecord::Init takes it).
constexpr uint32_t kLongestTable = 0x7FFFFFFC;
// The most of a name table a parse can use: the header and 65535 records
// (the strings, at 16-bit offsets from a 16-bit storage offset, lie within
// 3 × 65535 bytes, which is less).
constexpr uint32_t kNameTableUsable = 6 + 12 * 65535;

bool HasTag(std::span<const uint8_t> entry, const char* tag) {
    return entry.size() >= otf::kDirectoryEntrySize && std::memcmp(entry.data(), tag, 4) == 0;
}

// The head test on a directory entry and the image it points into.
bool HeadWithinLimit(std::span<const uint8_t> entry, std::span<const uint8_t> image,
                     uint32_t versionLimit) {
    if (!HasTag(entry, "head")) {
        return false;
    }
    otf::HeadTableRecord head;
    return head.Init(otf::kKindHeadTableRecord, entry, image) && head.Load(image) &&
           versionLimit >= head.head.fontRevision;
}

// The name test on a directory entry and the image it points into.
bool FifthNameIs(std::span<const uint8_t> entry, std::span<const uint8_t> image, const char* fontName) {
    if (!HasTag(entry, "name")) {
        return false;
    }
    otf::NameTableRecord name;
    if (!name.Init(otf::kKindNameTableRecord, entry, image) || !name.Load(image)) {
        return false;
    }
    char text[otf::kFifthTextLimit + 1] = {};
    return name.GetFifthRecordText(text) && std::strcmp(fontName, text) == 0;
}

// Reads the first `usable` bytes of the table of `entry` into `table` and
// gives it an entry of its own pointing at them, so the table tests run on
// that small image.
bool ReadTable(const RangeReader& read, std::span<const uint8_t> entry, uint32_t usable,
               std::vector<uint8_t>& table, uint8_t (&ownEntry)[otf::kDirectoryEntrySize]) {
    const uint32_t offset = otf::ReadU32(entry.data() + 8);
    const uint32_t length = std::min(otf::ReadU32(entry.data() + 12), usable);
    try {
        table.assign(length, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!read(offset, table)) {
        return false;
    }
    std::memcpy(ownEntry, entry.data(), 8);
    otf::WriteU32(ownEntry + 8, 0);
    otf::WriteU32(ownEntry + 12, length);
    return true;
}

// Reads the head table of `entry`: false when it is unreadable or no head
// table the engine can parse.
bool ReadHead(const RangeReader& read, std::span<const uint8_t> entry, std::vector<uint8_t>& table,
              uint32_t& fontRevision) {
    uint8_t ownEntry[otf::kDirectoryEntrySize] = {};
    if (!ReadTable(read, entry, otf::kHeadTableMinLength, table, ownEntry)) {
        return false;
    }
    otf::HeadTableRecord head;
    if (!head.Init(otf::kKindHeadTableRecord, ownEntry, table) || !head.Load(table)) {
        return false;
    }
    fontRevision = head.head.fontRevision;
    return true;
}

Eligibility TestFile(uint64_t size, const RangeReader& read, const char* fontName, uint32_t versionLimit,
                     uint32_t& fontRevision) {
    if (size < otf::kOffsetTableSize || size > INT32_MAX) {
        return Eligibility::OtherFont;
    }
    std::vector<uint8_t> header(otf::kOffsetTableSize);
    otf::SfntHeader sfnt;
    if (!read(0, header) || !sfnt.Parse(header)) {
        return Eligibility::OtherFont;
    }
    // Every directory entry and every table it names must lie inside the
    // file: a font that lies about any of them is not one the engine loads.
    const uint64_t directorySize = uint64_t{otf::kDirectoryEntrySize} * sfnt.numTables;
    if (otf::kOffsetTableSize + directorySize > size) {
        return Eligibility::OtherFont;
    }
    std::vector<uint8_t> directory(static_cast<size_t>(directorySize));
    if (!read(otf::kOffsetTableSize, directory)) {
        return Eligibility::OtherFont;
    }
    const auto entryAt = [&](uint32_t i) {
        return std::span<const uint8_t>(directory).subspan(size_t{otf::kDirectoryEntrySize} * i,
                                                            otf::kDirectoryEntrySize);
    };
    for (uint32_t i = 0; i < sfnt.numTables; ++i) {
        const uint32_t offset = otf::ReadU32(entryAt(i).data() + 8);
        const uint32_t length = otf::ReadU32(entryAt(i).data() + 12);
        if (length > kLongestTable || uint64_t{offset} + length > size) {
            return Eligibility::OtherFont;
        }
    }

    // The first head table within the limit passes. A font with none is read
    // on only to tell an already revised copy (the same name, its first head
    // above the limit) from another font.
    std::vector<uint8_t> table;
    bool headSeen = false;
    bool headPassed = false;
    for (uint32_t i = 0; i < sfnt.numTables && !headPassed; ++i) {
        uint32_t revision = 0;
        if (!HasTag(entryAt(i), "head") || !ReadHead(read, entryAt(i), table, revision)) {
            continue;
        }
        if (!headSeen || versionLimit >= revision) {
            fontRevision = revision;
        }
        headSeen = true;
        headPassed = versionLimit >= revision;
    }
    if (!headSeen) {
        return Eligibility::OtherFont;
    }
    uint8_t ownEntry[otf::kDirectoryEntrySize] = {};
    for (uint32_t i = 0; i < sfnt.numTables; ++i) {
        if (HasTag(entryAt(i), "name") && ReadTable(read, entryAt(i), kNameTableUsable, table, ownEntry) &&
            FifthNameIs(ownEntry, table, fontName)) {
            return headPassed ? Eligibility::Eligible : Eligibility::AboveLimit;
        }
    }
    return Eligibility::OtherFont;
}

bool IsEligible(uint64_t size, const RangeReader& read, const char* fontName, uint32_t versionLimit) {
    uint32_t fontRevision = 0;
    return TestFile(size, read, fontName, versionLimit, fontRevision) == Eligibility::Eligible;
}

}  // namespace

bool IsEligibleImage(std::span<const uint8_t> image, const char* fontName, uint32_t versionLimit) {
    const RangeReader read = [&](uint64_t offset, std::span<uint8_t> out) {
        if (offset > image.size() || out.size() > image.size() - offset) {
            return false;
        }
        std::memcpy(out.data(), image.data() + offset, out.size());
        return true;
    };
    return IsEligible(image.size(), read, fontName, versionLimit);
}

int FontReviser::IsRevisable(platform::ReadableFile& file, const char* fontName, uint32_t versionLimit) {
    return TestEligibility(file, fontName, versionLimit).result == Eligibility::Eligible ? 1 : 0;
}

EligibilityVerdict FontReviser::TestEligibility(platform::ReadableFile& file, const char* fontName,
                                                uint32_t versionLimit) {
    Reset();
    // Every read lies inside the size the file had when it was opened, so a
    // failed read is an error of the system (or a file cut short meanwhile),
    // never a font that lies about its tables.
    bool readFailed = false;
    const RangeReader read = [&](uint64_t offset, std::span<uint8_t> out) {
        if (file.ReadAt(offset, out)) {
            return true;
        }
        readFailed = true;
        return false;
    };
    EligibilityVerdict verdict;
    verdict.result = TestFile(file.Size(), read, fontName, versionLimit, verdict.fontRevision);
    if (readFailed) {
        verdict.result = Eligibility::Unreadable;
        verdict.failure = file.LastReadFailure();
    }
    return verdict;
}

int FontReviser::IsRevisable(const std::string& path, const char* fontName, uint32_t versionLimit) {
    Reset();
    platform::FileFailure ignored;
    std::unique_ptr<platform::OpenFolder> folder = OpenFontFolder(path, {}, ignored);
    std::unique_ptr<platform::ReadableFile> file;
    if (!folder || folder->OpenFile(SplitFontPath(path).name, file) != platform::FileStatus::Ok) {
        return 0;
    }
    return IsRevisable(*file, fontName, versionLimit);
}

int FontReviser::TestHeadRecord(std::span<const uint8_t> directoryEntry, uint32_t versionLimit) {
    return HeadWithinLimit(directoryEntry, installedImage, versionLimit) ? 1 : 0;
}

int FontReviser::TestNameRecord(std::span<const uint8_t> directoryEntry, const char* fontName) {
    return FifthNameIs(directoryEntry, installedImage, fontName) ? 1 : 0;
}

}  // namespace kanafix::revise
