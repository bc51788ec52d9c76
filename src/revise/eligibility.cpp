// The eligibility test reads only what it looks at: the offset table, the
// directory, and the head and name tables (each no longer than the part a
// parse can ever use), so a huge or sparse candidate costs no more than a
// small one. The loaded font is tested again the same way, over the view
// and the name table made when it was loaded, before it is revised.
#include "revise/eligibility.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "otf/font_view.h"
#include "otf/head_table.h"
#include "otf/limits.h"
#include "otf/name_table.h"
#include "revise/font_reviser.h"
#include "revise/installed_font_file.h"

namespace kanafix::revise {
namespace {

// Reads out.size() bytes at an offset of the candidate; false when they
// are not all there.
using RangeReader = std::function<bool(uint64_t offset, std::span<uint8_t> out)>;

// Gives the first `usable` bytes of a table in `bytes`; false when they
// cannot be had.
using TableReader =
    std::function<bool(const otf::TableRecord& entry, uint32_t usable, std::span<const uint8_t>& bytes)>;

// True when the fifth name record of the name table `entry` reads `fontName`.
using NameTest = std::function<bool(const otf::TableRecord& entry)>;

// The fifth name record's text of a parsed name table, as the name test
// compares it.
bool FifthNameIs(const otf::NameTable& names, const char* fontName) {
    char text[otf::kFifthTextLimit + 1] = {};
    return names.GetFifthRecordText(text) && std::strcmp(fontName, text) == 0;
}

bool FifthNameIs(std::span<const uint8_t> table, const char* fontName) {
    otf::NameTable names;
    names.Parse(table);
    return FifthNameIs(names, fontName);
}

// The head and name tests over a directory already checked against the
// candidate's size.
Eligibility TestTables(std::span<const otf::TableRecord> records, const TableReader& readTable,
                       const NameTest& nameIs, uint32_t versionLimit, uint32_t& fontRevision) {
    // The first head table within the limit passes. A font with none is read
    // on only to tell an already revised copy (the same name, its first head
    // above the limit) from another font.
    std::span<const uint8_t> table;
    bool headSeen = false;
    bool headPassed = false;
    for (const otf::TableRecord& entry : records) {
        otf::HeadTable head;
        if (headPassed || !entry.HasTag("head") || !readTable(entry, otf::kHeadTableMinLength, table) ||
            !head.Parse(table)) {
            continue;
        }
        if (!headSeen || versionLimit >= head.fontRevision) {
            fontRevision = head.fontRevision;
        }
        headSeen = true;
        headPassed = versionLimit >= head.fontRevision;
    }
    if (!headSeen) {
        return Eligibility::OtherFont;
    }
    for (const otf::TableRecord& entry : records) {
        if (entry.HasTag("name") && nameIs(entry)) {
            return headPassed ? Eligibility::Eligible : Eligibility::AboveLimit;
        }
    }
    return Eligibility::OtherFont;
}

Eligibility TestFile(uint64_t size, const RangeReader& read, const char* fontName, uint32_t versionLimit,
                     uint32_t& fontRevision) {
    // Every directory entry and every table it names must lie inside the
    // file: a font that lies about any of them is not one the engine loads.
    std::vector<uint8_t> start(otf::kOffsetTableSize);
    otf::SfntHeader offsetTable;
    if (size < otf::kOffsetTableSize || size > otf::kLargestFile || !read(0, start) ||
        !offsetTable.Parse(start)) {
        return Eligibility::OtherFont;
    }
    const uint64_t headerSize = otf::FontView::HeaderSize(offsetTable.numTables);
    if (headerSize > size) {
        return Eligibility::OtherFont;
    }
    start.resize(static_cast<size_t>(headerSize));
    otf::FontView view;
    if (!read(otf::kOffsetTableSize, std::span<uint8_t>(start).subspan(otf::kOffsetTableSize)) ||
        !view.ParseDirectory(start, size)) {
        return Eligibility::OtherFont;
    }
    // Only the part of a table a parse can use is read.
    std::vector<uint8_t> buffer;
    const TableReader readTable = [&](const otf::TableRecord& entry, uint32_t usable,
                                      std::span<const uint8_t>& bytes) {
        try {
            buffer.assign(std::min(entry.length, usable), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        bytes = buffer;
        return read(entry.offset, buffer);
    };
    const NameTest nameIs = [&](const otf::TableRecord& entry) {
        std::span<const uint8_t> table;
        return readTable(entry, otf::kNameTableUsable, table) && FifthNameIs(table, fontName);
    };
    return TestTables(view.Records(), readTable, nameIs, versionLimit, fontRevision);
}

}  // namespace

bool IsEligibleFont(const LoadedFont& font, const char* fontName, uint32_t versionLimit) {
    const otf::FontView& view = font.view;
    if (!view.Ok()) {
        return false;
    }
    // The view holds the whole image: a table's usable part is a part of it.
    const TableReader readTable = [&](const otf::TableRecord& entry, uint32_t usable,
                                      std::span<const uint8_t>& bytes) {
        const std::span<const uint8_t> whole = view.Table(entry);
        bytes = whole.first(std::min<size_t>(whole.size(), usable));
        return whole.size() == entry.length;
    };
    // The first name table was parsed when the font was loaded; a font with
    // another one has it parsed here.
    const otf::TableRecord* firstName = view.Find("name");
    const NameTest nameIs = [&](const otf::TableRecord& entry) {
        if (&entry == firstName) {
            return FifthNameIs(font.names, fontName);
        }
        std::span<const uint8_t> table;
        return readTable(entry, otf::kNameTableUsable, table) && FifthNameIs(table, fontName);
    };
    uint32_t fontRevision = 0;
    return TestTables(view.Records(), readTable, nameIs, versionLimit, fontRevision) == Eligibility::Eligible;
}

EligibilityVerdict TestEligibility(platform::ReadableFile& file, const char* fontName,
                                   uint32_t versionLimit) {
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

CandidateCost TestCandidateCost(platform::ReadableFile& file, uint32_t newFontLength) {
    if (file.Size() > LargestUsefulCandidate(newFontLength)) {
        return CandidateCost::Outsized;
    }
    return file.HasHoles() ? CandidateCost::Sparse : CandidateCost::Bounded;
}

int FontReviser::IsRevisable(platform::ReadableFile& file, const char* fontName, uint32_t versionLimit) {
    return TestEligibility(file, fontName, versionLimit).result == Eligibility::Eligible ? 1 : 0;
}

int FontReviser::IsRevisable(const std::string& path, const char* fontName, uint32_t versionLimit) {
    platform::FileFailure ignored;
    std::unique_ptr<platform::OpenFolder> folder = OpenFontFolder(path, {}, ignored);
    std::unique_ptr<platform::ReadableFile> file;
    if (!folder || folder->OpenFile(SplitFontPath(path).name, file) != platform::FileStatus::Ok) {
        return 0;
    }
    return IsRevisable(*file, fontName, versionLimit);
}

int TestHeadRecord(std::span<const uint8_t> image, std::span<const uint8_t> directoryEntry, uint32_t versionLimit) {
    otf::HeadTableRecord head;
    const bool passes = directoryEntry.size() >= otf::kDirectoryEntrySize &&
                        std::memcmp(directoryEntry.data(), "head", 4) == 0 &&
                        head.Init(otf::kKindHeadTableRecord, directoryEntry, image) && head.Load(image) &&
                        versionLimit >= head.head.fontRevision;
    return passes ? 1 : 0;
}

int TestNameRecord(std::span<const uint8_t> image, std::span<const uint8_t> directoryEntry, const char* fontName) {
    otf::TableRecord name;
    const bool passes = directoryEntry.size() >= otf::kDirectoryEntrySize &&
                        std::memcmp(directoryEntry.data(), "name", 4) == 0 &&
                        name.Init(otf::kKindNameTableRecord, directoryEntry, image) &&
                        FifthNameIs(name.Bytes(), fontName);
    return passes ? 1 : 0;
}

}  // namespace kanafix::revise
