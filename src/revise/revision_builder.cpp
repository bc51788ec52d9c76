#include "revise/revision_builder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>

#include "otf/bounds.h"
#include "otf/byte_order.h"
#include "otf/head_table.h"
#include "otf/name_table.h"
#include "otf/sfnt_header.h"
#include "otf/table_layout.h"
#include "otf/table_record.h"
#include "revise/font_reviser.h"
#include "revise/revise_in_memory.h"
#include "revise/revision_file.h"
#include "revise/revision_writer.h"
#include "revise/table_delta.h"

namespace kanafix::revise {
namespace {

using Bytes = std::vector<uint8_t>;

// Revision files and the engine hold lengths as signed 32-bit numbers.
constexpr size_t kLargestFont = 0x7FFFFFFF;
constexpr uint32_t kTrueTypeSignature = 0x00010000;
constexpr uint32_t kAppleTrueTypeSignature = 0x74727565;  // 'true'

// GCC's printf archetype means the Microsoft one on mingw-w64; gnu_printf
// is the C99 family the Windows build uses (clang knows only printf).
#if defined(__clang__)
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
#else
std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
#endif
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) {
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

// A tag as it can be shown: printable characters as they are, others as \xNN.
std::string ShowTag(const uint8_t* tag) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (tag[i] >= 0x20 && tag[i] < 0x7F) {
            text += static_cast<char>(tag[i]);
        } else {
            text += Format("\\x%02X", tag[i]);
        }
    }
    return text;
}

bool IsKnownTag(const uint8_t* tag) {
    char text[otf::kTagTextSize];
    otf::MakeTagText(text, tag);
    return std::any_of(std::begin(KnownTableTags), std::end(KnownTableTags),
                       [&](const char* known) { return otf::TagTextEquals(text, known); });
}

struct FontTable {
    uint8_t tag[4] = {};
    std::string shownTag;
    uint32_t checkSum = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    size_t slot = 0;
};

struct Font {
    const Bytes* image = nullptr;
    std::string label;
    otf::SfntHeader header;
    std::vector<FontTable> tables;  // directory order

    const FontTable* Find(const uint8_t* tag) const {
        for (const FontTable& table : tables) {
            if (std::memcmp(table.tag, tag, 4) == 0) {
                return &table;
            }
        }
        return nullptr;
    }
    const FontTable* Find(const char* tag) const {
        return Find(reinterpret_cast<const uint8_t*>(tag));
    }
    std::span<const uint8_t> TableBytes(const FontTable& table) const {
        return std::span<const uint8_t>(*image).subspan(table.offset, table.length);
    }
    std::span<const uint8_t> DirectoryEntry(const FontTable& table) const {
        return otf::DirectoryEntryAt(*image, static_cast<uint32_t>(table.slot));
    }
};

// Reads the offset table and the directory, and checks that every table lies
// in the file, carries one of the known tags and appears once.
bool ParseFont(const Bytes& image, const std::string& label, Font& font, std::string& error) {
    font.image = &image;
    font.label = label;
    if (image.size() > kLargestFont) {
        error = Format("%s: too large (%zu bytes; a revised font must stay below 2 GiB)",
                       label.c_str(), image.size());
        return false;
    }
    if (image.size() < otf::kOffsetTableSize) {
        error = Format("%s: too short to be a font (%zu bytes)", label.c_str(), image.size());
        return false;
    }
    if (!font.header.Parse(image)) {
        const uint32_t signature = otf::ReadU32(image.data());
        if (signature == kTrueTypeSignature || signature == kAppleTrueTypeSignature) {
            error = Format("%s: a TrueType font; only CFF OpenType fonts ('OTTO') can be revised",
                           label.c_str());
        } else {
            error = Format("%s: not a CFF OpenType font (signature '%s' instead of 'OTTO')",
                           label.c_str(), ShowTag(image.data()).c_str());
        }
        return false;
    }
    for (uint32_t i = 0; i < font.header.numTables; ++i) {
        const std::span<const uint8_t> entry = otf::DirectoryEntryAt(image, i);
        if (entry.empty()) {
            error = Format("%s: the table directory (%u tables) runs past the end of the file",
                           label.c_str(), font.header.numTables);
            return false;
        }
        otf::TableRecord record;
        const bool inside = record.Init(otf::kKindInstalledTable, entry, image);
        FontTable table;
        std::memcpy(table.tag, entry.data(), 4);
        table.shownTag = ShowTag(table.tag);
        if (!inside) {
            error = Format("%s: table '%s' runs past the end of the file", label.c_str(),
                           table.shownTag.c_str());
            return false;
        }
        if (!IsKnownTag(table.tag)) {
            error = Format("%s: table '%s' is not one of the tables a revision can carry "
                           "(BASE, CFF, GPOS, GSUB, OS/2, VORG, cmap, head, hhea, hmtx, maxp, "
                           "name, post, vhea, vmtx)",
                           label.c_str(), table.shownTag.c_str());
            return false;
        }
        if (font.Find(table.tag) != nullptr) {
            error = Format("%s: table '%s' appears twice in the directory", label.c_str(),
                           table.shownTag.c_str());
            return false;
        }
        table.checkSum = record.checkSum;
        table.offset = record.offset;
        table.length = record.length;
        table.slot = i;
        font.tables.push_back(table);
    }
    return true;
}

// The two fonts must have the same tables and offset tables (the engine keeps
// the installed offset table and rebuilds each installed table).
bool CheckSameTables(const Font& oldFont, const Font& newFont, std::string& error) {
    if (oldFont.tables.size() != newFont.tables.size()) {
        error = Format("%s has %zu tables, %s has %zu; both fonts must have the same tables",
                       oldFont.label.c_str(), oldFont.tables.size(), newFont.label.c_str(),
                       newFont.tables.size());
        return false;
    }
    for (const FontTable& table : newFont.tables) {
        if (oldFont.Find(table.tag) == nullptr) {
            error = Format("%s has table '%s', which %s lacks; both fonts must have the same tables",
                           newFont.label.c_str(), table.shownTag.c_str(), oldFont.label.c_str());
            return false;
        }
    }
    const otf::SfntHeader& a = oldFont.header;
    const otf::SfntHeader& b = newFont.header;
    if (a.searchRange != b.searchRange || a.entrySelector != b.entrySelector ||
        a.rangeShift != b.rangeShift) {
        error = Format("%s: the offset table (searchRange %u, entrySelector %u, rangeShift %u) "
                       "differs from that of %s (%u, %u, %u); the revised font keeps the "
                       "installed font's",
                       newFont.label.c_str(), b.searchRange, b.entrySelector, b.rangeShift,
                       oldFont.label.c_str(), a.searchRange, a.entrySelector, a.rangeShift);
        return false;
    }
    return true;
}

// A revision describes each table by its bytes; checksums in NEW's directory
// and bytes outside its tables are not carried but made by the engine (zero
// fill, checksums of the rebuilt tables). NEW must agree with what it makes.
bool CheckNewFontLayout(const Font& font, std::string& error) {
    const Bytes& image = *font.image;
    // The engine places tables only on 4-byte boundaries and apart.
    std::vector<otf::TableExtent> placed;
    for (const FontTable& table : font.tables) {
        placed.push_back({table.offset, table.length});
    }
    const size_t misplaced = otf::FirstMisplacedTable(
        placed, otf::kOffsetTableSize + uint64_t{otf::kDirectoryEntrySize} * font.tables.size());
    if (misplaced != placed.size()) {
        const FontTable& table = font.tables[misplaced];
        error = table.offset % 4 != 0
                    ? Format("%s: table '%s' starts at offset %u, not on a 4-byte boundary; a "
                             "revised font keeps every table on one",
                             font.label.c_str(), table.shownTag.c_str(), table.offset)
                    : Format("%s: table '%s' (offset %u, %u bytes) overlaps the directory or "
                             "another table; a revised font keeps its tables apart",
                             font.label.c_str(), table.shownTag.c_str(), table.offset,
                             table.length);
        return false;
    }
    for (const FontTable& table : font.tables) {
        if (std::memcmp(table.tag, "name", 4) == 0 || std::memcmp(table.tag, "head", 4) == 0) {
            continue;  // recomputed by the engine
        }
        const uint32_t sum = otf::PaddedChecksum(font.TableBytes(table));
        if (sum != table.checkSum) {
            error = Format("%s: the directory gives table '%s' the checksum 0x%08X, but its bytes "
                           "sum to 0x%08X",
                           font.label.c_str(), table.shownTag.c_str(), table.checkSum, sum);
            return false;
        }
    }
    // The extents that hold something (offset table and directory, tables),
    // by start; every byte between them must be zero.
    std::vector<std::pair<size_t, size_t>> extents;
    extents.emplace_back(0, otf::kOffsetTableSize + otf::kDirectoryEntrySize * font.tables.size());
    for (const FontTable& table : font.tables) {
        extents.emplace_back(table.offset, size_t{table.offset} + table.length);
    }
    size_t lastEnd = 0;
    for (const auto& extent : extents) {
        lastEnd = std::max(lastEnd, extent.second);
    }
    // A short run of zero bytes may follow the last table's padding (the
    // engine makes it as zero fill); a longer one is refused.
    const size_t paddedLastEnd = (lastEnd + 3) / 4 * 4;
    if (image.size() > paddedLastEnd + kLongestZeroTail) {
        error = Format("%s: the file goes on for %zu bytes after its last table and that "
                       "table's padding; a revised font holds at most %u zero bytes there",
                       font.label.c_str(), image.size() - paddedLastEnd, kLongestZeroTail);
        return false;
    }
    extents.emplace_back(image.size(), image.size());
    std::sort(extents.begin(), extents.end());
    size_t coveredEnd = 0;
    for (const auto& [begin, end] : extents) {
        for (size_t i = coveredEnd; i < begin; ++i) {
            if (image[i] != 0) {
                error = Format("%s: byte %zu lies outside every table and is not zero; a revised "
                               "font holds only zero bytes there",
                               font.label.c_str(), i);
                return false;
            }
        }
        coveredEnd = std::max(coveredEnd, end);
    }
    return true;
}

// The installed copy's record 13 strings, as the engine reads them.
struct Serials {
    uint8_t mac[otf::kSerialSize] = {};
    uint8_t win[otf::kSerialSize] = {};
};

bool LoadNameTable(const Font& font, otf::NameTableRecord& record, std::string& error) {
    const FontTable* name = font.Find("name");
    if (name == nullptr) {
        error = Format("%s: no name table", font.label.c_str());
        return false;
    }
    if (!record.Init(otf::kKindNameTableRecord, font.DirectoryEntry(*name), *font.image) ||
        !record.Load(*font.image)) {
        error = Format("%s: the name table is damaged (a record or string runs past its end)",
                       font.label.c_str());
        return false;
    }
    return true;
}

// NEW as the engine will make it from OLD: every record 13 string takes the
// installed serial, then the name and head checksums and the
// checkSumAdjustment are recomputed.
bool MakeExpectedFont(const Font& newFont, const Serials& serials, Bytes& expected,
                      std::string& error) {
    expected = *newFont.image;
    otf::NameTableRecord nameRecord;
    if (!LoadNameTable(newFont, nameRecord, error)) {
        return false;
    }
    const FontTable& name = *newFont.Find("name");
    for (const auto& record : nameRecord.nameTable.records) {
        if (record->nameID != otf::kSerialNameId) {
            continue;
        }
        if (record->length > otf::kSerialSize) {
            error = Format("%s: a record 13 string of %u bytes; the serial written there holds "
                           "at most %zu",
                           newFont.label.c_str(), record->length, otf::kSerialSize);
            return false;
        }
        const uint8_t* serial = record->platformID == 1 ? serials.mac : serials.win;
        const size_t position =
            size_t{name.offset} + nameRecord.nameTable.stringOffset + record->offset;
        std::memcpy(expected.data() + position, serial, record->length);
    }
    const std::span<const uint8_t> nameBytes(expected.data() + name.offset, name.length);
    otf::WriteU32(expected.data() + otf::kOffsetTableSize + otf::kDirectoryEntrySize * name.slot + 4,
                  otf::PaddedChecksum(nameBytes));

    const FontTable* head = newFont.Find("head");
    if (head == nullptr) {
        error = Format("%s: no head table", newFont.label.c_str());
        return false;
    }
    if (head->length < otf::kCheckSumAdjustmentOffset + 4) {
        error = Format("%s: the head table is too short (%u bytes)", newFont.label.c_str(),
                       head->length);
        return false;
    }
    uint8_t* adjustment = expected.data() + head->offset + otf::kCheckSumAdjustmentOffset;
    otf::WriteU32(adjustment, 0);
    const std::span<const uint8_t> headBytes(expected.data() + head->offset, head->length);
    otf::WriteU32(expected.data() + otf::kOffsetTableSize + otf::kDirectoryEntrySize * head->slot + 4,
                  otf::PaddedChecksum(headBytes));
    otf::WriteU32(adjustment, otf::kChecksumMagic - otf::PaddedChecksum(expected));
    return true;
}

// Names the part of the font that holds byte `position`, for messages.
std::string PartAt(const Font& font, size_t position) {
    if (position < otf::kOffsetTableSize) {
        return "the offset table";
    }
    const size_t directoryEnd =
        otf::kOffsetTableSize + otf::kDirectoryEntrySize * font.tables.size();
    if (position < directoryEnd) {
        const size_t slot = (position - otf::kOffsetTableSize) / otf::kDirectoryEntrySize;
        return Format("the directory entry of table '%s'", font.tables[slot].shownTag.c_str());
    }
    for (const FontTable& table : font.tables) {
        if (position >= table.offset && position - table.offset < table.length) {
            return Format("table '%s' (byte %zu of the table)", table.shownTag.c_str(),
                          position - table.offset);
        }
    }
    return Format("byte %zu outside the tables", position);
}

// BuildRevision without its guard against a lack of memory.
bool BuildCheckedRevision(const Bytes& oldImage, const Bytes& newImage, const BuildOptions& options,
                          BuildResult& result, std::string& error) {
    result = BuildResult{};
    Font oldFont;
    Font newFont;
    if (!ParseFont(oldImage, options.oldLabel, oldFont, error) ||
        !ParseFont(newImage, options.newLabel, newFont, error) ||
        !CheckSameTables(oldFont, newFont, error) || !CheckNewFontLayout(newFont, error)) {
        return false;
    }

    // The installed font's name table gives the default font name and the
    // serial that every installed copy keeps.
    otf::NameTableRecord oldName;
    if (!LoadNameTable(oldFont, oldName, error)) {
        return false;
    }
    if (options.fontName) {
        result.fontName = *options.fontName;
    } else {
        char text[otf::kFifthTextLimit + 1] = {};
        if (!oldName.GetFifthRecordText(text)) {
            error = Format("%s: the name table has no fifth record with a text to take the font "
                           "name from; give the name with --name",
                           oldFont.label.c_str());
            return false;
        }
        result.fontName = text;
    }
    if (result.fontName.empty()) {
        error = "the font name is empty";
        return false;
    }
    if (result.fontName.size() > kFontNameSize) {
        error = Format("the font name '%s' is %zu bytes long; a revision file holds at most %zu",
                       result.fontName.c_str(), result.fontName.size(), kFontNameSize);
        return false;
    }
    Serials serials;
    if (!oldName.GetSerialNumberTexts(serials.mac, serials.win)) {
        error = Format("%s: the name table lacks the record 13 pair (1,0,0,13) and (3,1,0x409,13) "
                       "of at most %zu bytes each; the engine revises only fonts that carry one",
                       oldFont.label.c_str(), otf::kSerialSize);
        return false;
    }

    const FontTable* oldHead = oldFont.Find("head");
    otf::HeadTable head;
    if (oldHead == nullptr || !head.Parse(oldFont.TableBytes(*oldHead))) {
        error = Format("%s: no complete head table", oldFont.label.c_str());
        return false;
    }
    result.versionLimit = options.versionLimit.value_or(head.fontRevision);

    Bytes expected;
    if (!MakeExpectedFont(newFont, serials, expected, error)) {
        return false;
    }

    // One plan per table, in NEW's directory order.
    std::vector<size_t> byOffset(newFont.tables.size());
    for (size_t i = 0; i < byOffset.size(); ++i) {
        byOffset[i] = i;
    }
    std::stable_sort(byOffset.begin(), byOffset.end(), [&](size_t a, size_t b) {
        return newFont.tables[a].offset < newFont.tables[b].offset;
    });
    std::vector<RevisionTablePlan> plans(newFont.tables.size());
    for (size_t rank = 0; rank < byOffset.size(); ++rank) {
        plans[byOffset[rank]].offsetRank = static_cast<uint8_t>(rank);
    }
    Bytes headTarget;
    for (size_t slot = 0; slot < newFont.tables.size(); ++slot) {
        const FontTable& table = newFont.tables[slot];
        const FontTable& installed = *oldFont.Find(table.tag);
        RevisionTablePlan& plan = plans[slot];
        std::memcpy(plan.tag, table.tag, 4);
        plan.directorySlot = static_cast<uint8_t>(slot);
        plan.newLength = table.length;
        plan.newOffset = table.offset;
        plan.newTable = std::span<const uint8_t>(expected).subspan(table.offset, table.length);
        const std::span<const uint8_t> oldBytes = oldFont.TableBytes(installed);
        if (std::memcmp(table.tag, "head", 4) == 0 && table.length >= 12 && oldBytes.size() >= 12) {
            // The engine writes checkSumAdjustment itself: whatever the
            // revision puts there is overwritten, so keep the old bytes,
            // which the copies then carry.
            headTarget.assign(plan.newTable.begin(), plan.newTable.end());
            std::memcpy(headTarget.data() + otf::kCheckSumAdjustmentOffset,
                        oldBytes.data() + otf::kCheckSumAdjustmentOffset, 4);
            plan.newTable = headTarget;
        }
        // An unpatched table is the installed table with the installed
        // padding after it: equal bytes are enough only when that padding is
        // in the file and zero, as NEW's is.
        const uint64_t paddedEnd = uint64_t{installed.offset} + ((uint64_t{installed.length} + 3) & ~3ULL);
        const bool zeroPadding =
            paddedEnd <= oldImage.size() &&
            std::all_of(oldImage.begin() + installed.offset + installed.length,
                        oldImage.begin() + static_cast<std::ptrdiff_t>(paddedEnd),
                        [](uint8_t b) { return b == 0; });
        const bool unchanged = zeroPadding && oldBytes.size() == plan.newTable.size() &&
                               std::equal(oldBytes.begin(), oldBytes.end(), plan.newTable.begin());
        if (!unchanged) {
            plan.patched = true;
            plan.delta = FindTableDelta(oldBytes, plan.newTable);
            ++result.patchedTables;
        }
    }

    RevisionHeaderFields header;
    header.fontName = result.fontName;
    header.versionLimit = result.versionLimit;
    header.newFontLength = static_cast<uint32_t>(newImage.size());
    Bytes revision;
    if (!WriteRevisionFile(header, plans, revision)) {
        error = "the revision file cannot be laid out: it would hold more than 255 tables or "
                "reach 2 GiB";
        return false;
    }

    // The engine makes a revised font no larger than the installed font,
    // the revision file and a short zero tail together.
    if (newImage.size() > LargestRevisedFont(oldImage.size(), revision.size())) {
        error = Format("%s (%zu bytes) is larger than %s (%zu bytes), the revision file (%zu "
                       "bytes) and %u bytes together; a revised font cannot grow by more "
                       "than what the revision file carries",
                       newFont.label.c_str(), newImage.size(), oldFont.label.c_str(),
                       oldImage.size(), revision.size(), kLongestZeroTail);
        return false;
    }

    // The proof: the engine's own code must turn OLD into the expected font.
    Bytes revised;
    const RevisionStatus status = ReviseInMemory(oldImage, revision, revised);
    if (status != kStatusOk) {
        error = Format("the engine does not accept the revision made from %s and "
                       "%s (status %d); nothing was written",
                       oldFont.label.c_str(), newFont.label.c_str(), status);
        return false;
    }
    if (revised != expected) {
        const size_t common = std::min(revised.size(), expected.size());
        const auto mismatch = std::mismatch(revised.begin(), revised.begin() + common,
                                            expected.begin());
        const size_t position = static_cast<size_t>(mismatch.first - revised.begin());
        const std::string where = position < common
                                      ? PartAt(newFont, position)
                                      : Format("the file length (%zu instead of %zu bytes)",
                                               revised.size(), expected.size());
        error = Format("the revision made from %s would not reproduce %s: %s "
                       "differs; nothing was written",
                       oldFont.label.c_str(), newFont.label.c_str(), where.c_str());
        return false;
    }

    result.revision = std::move(revision);
    result.tableCount = static_cast<int>(plans.size());
    return true;
}

}  // namespace

bool BuildRevision(const Bytes& oldImage, const Bytes& newImage, const BuildOptions& options,
                   BuildResult& result, std::string& error) {
    // The work takes memory in proportion to the fonts; without it the
    // revision cannot be made, which is said like any other refusal.
    try {
        if (BuildCheckedRevision(oldImage, newImage, options, result, error)) {
            return true;
        }
    } catch (const std::bad_alloc&) {
        error = "there is not enough memory to compare the two fonts";
    }
    result = BuildResult{};
    return false;
}

}  // namespace kanafix::revise
