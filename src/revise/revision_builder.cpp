#include "revise/revision_builder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

#include "otf/byte_order.h"
#include "otf/font_view.h"
#include "otf/head_table.h"
#include "otf/name_table.h"
#include "otf/sfnt_header.h"
#include "otf/known_tags.h"
#include "revise/revise_in_memory.h"
#include "revise/revision_file.h"
#include "revise/revision_writer.h"
#include "revise/table_delta.h"
#include "texts/fill.h"

namespace kanafix::revise {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kTrueTypeSignature = 0x00010000;
constexpr uint32_t kAppleTrueTypeSignature = 0x74727565;  // 'true'

using texts::Format;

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

struct Font {
    const Bytes* image = nullptr;
    std::string label;
    otf::FontView view;

    std::span<const otf::TableRecord> Tables() const { return view.Records(); }
    const otf::TableRecord* Find(const uint8_t* tag) const { return view.Find(tag); }
    const otf::TableRecord* Find(const char* tag) const { return view.Find(tag); }
    std::span<const uint8_t> TableBytes(const otf::TableRecord& table) const { return view.Table(table); }
};

std::string ShowTag(const otf::TableRecord& table) {
    return ShowTag(table.tag);
}

// Parses the offset table and the directory, and checks that every table
// lies in the file, carries one of the known tags and appears once; the
// first entry that breaks one of these is named.
bool ParseFont(const Bytes& image, const std::string& label, Font& font, std::string& error) {
    font.image = &image;
    font.label = label;
    const bool parsed = font.view.Parse(image);
    switch (font.view.fault()) {
        case otf::Fault::TooLarge:
            error = Format("%s: too large (%zu bytes; a revised font must stay below 2 GiB)",
                           label.c_str(), image.size());
            return false;
        case otf::Fault::TooShort:
            error = Format("%s: too short to be a font (%zu bytes)", label.c_str(), image.size());
            return false;
        case otf::Fault::NotCff: {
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
        case otf::Fault::DirectoryPastEnd:
            error = Format("%s: the table directory (%u tables) runs past the end of the file",
                           label.c_str(), font.view.header().numTables);
            return false;
        case otf::Fault::OutOfMemory:
            throw std::bad_alloc();
        default:
            break;
    }
    // The entries before one that runs past the file are checked first.
    for (const otf::TableRecord& table : font.Tables()) {
        if (!otf::IsKnownTag(table.tag)) {
            error = Format("%s: table '%s' is not one of the tables a revision can carry "
                           "(BASE, CFF, GPOS, GSUB, OS/2, VORG, cmap, head, hhea, hmtx, maxp, "
                           "name, post, vhea, vmtx)",
                           label.c_str(), ShowTag(table).c_str());
            return false;
        }
        if (font.Find(table.tag)->directorySlot != table.directorySlot) {
            error = Format("%s: table '%s' appears twice in the directory", label.c_str(),
                           ShowTag(table).c_str());
            return false;
        }
    }
    if (!parsed) {
        error = Format("%s: table '%s' runs past the end of the file", label.c_str(),
                       ShowTag(font.view.faultEntry()).c_str());
        return false;
    }
    return true;
}

// The two fonts must have the same tables and offset tables (the engine keeps
// the installed offset table and rebuilds each installed table).
bool CheckSameTables(const Font& oldFont, const Font& newFont, std::string& error) {
    if (oldFont.Tables().size() != newFont.Tables().size()) {
        error = Format("%s has %zu tables, %s has %zu; both fonts must have the same tables",
                       oldFont.label.c_str(), oldFont.Tables().size(), newFont.label.c_str(),
                       newFont.Tables().size());
        return false;
    }
    for (const otf::TableRecord& table : newFont.Tables()) {
        if (oldFont.Find(table.tag) == nullptr) {
            error = Format("%s has table '%s', which %s lacks; both fonts must have the same tables",
                           newFont.label.c_str(), ShowTag(table).c_str(), oldFont.label.c_str());
            return false;
        }
    }
    const otf::SfntHeader& a = oldFont.view.header();
    const otf::SfntHeader& b = newFont.view.header();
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
bool CheckNewFontLayout(Font& font, std::string& error) {
    const Bytes& image = *font.image;
    // The engine places tables only on 4-byte boundaries and apart.
    const otf::Fault layout = font.view.CheckLayout();
    if (layout == otf::Fault::OutOfMemory) {
        throw std::bad_alloc();
    }
    if (layout != otf::Fault::None) {
        const otf::TableRecord& table = font.view.faultEntry();
        error = layout == otf::Fault::Misaligned
                    ? Format("%s: table '%s' starts at offset %u, not on a 4-byte boundary; a "
                             "revised font keeps every table on one",
                             font.label.c_str(), ShowTag(table).c_str(), table.offset)
                    : Format("%s: table '%s' (offset %u, %u bytes) overlaps the directory or "
                             "another table; a revised font keeps its tables apart",
                             font.label.c_str(), ShowTag(table).c_str(), table.offset,
                             table.length);
        return false;
    }
    for (const otf::TableRecord& table : font.Tables()) {
        if (table.HasTag("name") || table.HasTag("head")) {
            continue;  // recomputed by the engine
        }
        const uint32_t sum = otf::PaddedChecksum(font.TableBytes(table));
        if (sum != table.checkSum) {
            error = Format("%s: the directory gives table '%s' the checksum 0x%08X, but its bytes "
                           "sum to 0x%08X",
                           font.label.c_str(), ShowTag(table).c_str(), table.checkSum, sum);
            return false;
        }
    }
    // The extents that hold something (offset table and directory, tables),
    // by start; every byte between them must be zero.
    std::vector<std::pair<size_t, size_t>> extents;
    extents.emplace_back(0, otf::kOffsetTableSize + otf::kDirectoryEntrySize * font.Tables().size());
    for (const otf::TableRecord& table : font.Tables()) {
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

// The font's name table, every record and string inside it.
bool LoadNameTable(const Font& font, otf::NameTable& names, std::string& error) {
    const otf::TableRecord* name = font.Find("name");
    if (name == nullptr) {
        error = Format("%s: no name table", font.label.c_str());
        return false;
    }
    if (!names.Parse(font.TableBytes(*name)) || names.CheckStrings() != otf::Fault::None) {
        if (names.fault() == otf::Fault::OutOfMemory) {
            throw std::bad_alloc();
        }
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
    otf::NameTable names;
    if (!LoadNameTable(newFont, names, error)) {
        return false;
    }
    const otf::TableRecord& name = *newFont.Find("name");
    for (const otf::NameRecord& record : names.Records()) {
        if (record.nameID != otf::kSerialNameId) {
            continue;
        }
        if (record.length > otf::kSerialSize) {
            error = Format("%s: a record 13 string of %u bytes; the serial written there holds "
                           "at most %zu",
                           newFont.label.c_str(), record.length, otf::kSerialSize);
            return false;
        }
        const uint8_t* serial = record.platformID == otf::kMacPlatform ? serials.mac : serials.win;
        std::memcpy(expected.data() + name.offset + record.stringStart, serial, record.length);
    }
    const std::span<const uint8_t> nameBytes(expected.data() + name.offset, name.length);
    otf::WriteU32(expected.data() + name.EntryPosition() + 4, otf::PaddedChecksum(nameBytes));

    const otf::TableRecord* head = newFont.Find("head");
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
    otf::WriteU32(expected.data() + head->EntryPosition() + 4, otf::PaddedChecksum(headBytes));
    otf::WriteU32(adjustment, otf::kChecksumMagic - otf::PaddedChecksum(expected));
    return true;
}

// Names the part of the font that holds byte `position`, for messages.
std::string PartAt(const Font& font, size_t position) {
    if (position < otf::kOffsetTableSize) {
        return "the offset table";
    }
    const size_t directoryEnd =
        otf::kOffsetTableSize + otf::kDirectoryEntrySize * font.Tables().size();
    if (position < directoryEnd) {
        const size_t slot = (position - otf::kOffsetTableSize) / otf::kDirectoryEntrySize;
        return Format("the directory entry of table '%s'", ShowTag(font.Tables()[slot]).c_str());
    }
    for (const otf::TableRecord& table : font.Tables()) {
        if (position >= table.offset && position - table.offset < table.length) {
            return Format("table '%s' (byte %zu of the table)", ShowTag(table).c_str(),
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
    otf::NameTable oldNames;
    if (!LoadNameTable(oldFont, oldNames, error)) {
        return false;
    }
    if (options.fontName) {
        result.fontName = *options.fontName;
    } else {
        char text[otf::kFifthTextLimit + 1] = {};
        if (!oldNames.GetFifthRecordText(text)) {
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
    if (!oldNames.GetSerialNumberTexts(serials.mac, serials.win)) {
        error = Format("%s: the name table lacks the record 13 pair (1,0,0,13) and (3,1,0x409,13) "
                       "of at most %zu bytes each; the engine revises only fonts that carry one",
                       oldFont.label.c_str(), otf::kSerialSize);
        return false;
    }

    const otf::TableRecord* oldHead = oldFont.Find("head");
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
    const std::span<const otf::TableRecord> newTables = newFont.Tables();
    std::vector<size_t> byOffset(newTables.size());
    for (size_t i = 0; i < byOffset.size(); ++i) {
        byOffset[i] = i;
    }
    std::stable_sort(byOffset.begin(), byOffset.end(), [&](size_t a, size_t b) {
        return newTables[a].offset < newTables[b].offset;
    });
    std::vector<RevisionTablePlan> plans(newTables.size());
    for (size_t rank = 0; rank < byOffset.size(); ++rank) {
        plans[byOffset[rank]].offsetRank = static_cast<uint8_t>(rank);
    }
    Bytes headTarget;
    for (size_t slot = 0; slot < newTables.size(); ++slot) {
        const otf::TableRecord& table = newTables[slot];
        const otf::TableRecord& installed = *oldFont.Find(table.tag);
        RevisionTablePlan& plan = plans[slot];
        std::memcpy(plan.tag, table.tag, 4);
        plan.directorySlot = static_cast<uint8_t>(slot);
        plan.newLength = table.length;
        plan.newOffset = table.offset;
        plan.newTable = std::span<const uint8_t>(expected).subspan(table.offset, table.length);
        const std::span<const uint8_t> oldBytes = oldFont.TableBytes(installed);
        if (table.HasTag("head") && table.length >= 12 && oldBytes.size() >= 12) {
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
