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

namespace kanafix::revise {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kTrueTypeSignature = 0x00010000;
constexpr uint32_t kAppleTrueTypeSignature = 0x74727565;  // 'true'

// A fault naming the table `tag` (or the four bytes there).
BuildFault TableFault(BuildFaultKind kind, BuildFont font, const uint8_t* tag,
                      std::initializer_list<int64_t> numbers = {}) {
    BuildFault fault = MakeBuildFault(kind, font, numbers);
    std::copy_n(tag, fault.tag.size(), fault.tag.begin());
    return fault;
}

// Sets `fault` and answers false.
bool Refuse(BuildFault& fault, BuildFault found) {
    fault = std::move(found);
    return false;
}

int64_t Count(size_t value) {
    return static_cast<int64_t>(value);
}

struct Font {
    const Bytes* image = nullptr;
    BuildFont role = BuildFont::Old;
    otf::FontView view;

    std::span<const otf::TableRecord> Tables() const { return view.Records(); }
    const otf::TableRecord* Find(const uint8_t* tag) const { return view.Find(tag); }
    const otf::TableRecord* Find(const char* tag) const { return view.Find(tag); }
    std::span<const uint8_t> TableBytes(const otf::TableRecord& table) const { return view.Table(table); }
};

// Parses the offset table and the directory, and checks that every table
// lies in the file, carries one of the known tags and appears once; the
// first entry that breaks one of these is named.
bool ParseFont(const Bytes& image, BuildFont role, Font& font, BuildFault& fault) {
    font.image = &image;
    font.role = role;
    const bool parsed = font.view.Parse(image);
    switch (font.view.fault()) {
        case otf::Fault::TooLarge:
            return Refuse(fault, MakeBuildFault(BuildFaultKind::FontTooLarge, role, {Count(image.size())}));
        case otf::Fault::TooShort:
            return Refuse(fault, MakeBuildFault(BuildFaultKind::FontTooShort, role, {Count(image.size())}));
        case otf::Fault::NotCff: {
            const uint32_t signature = otf::ReadU32(image.data());
            if (signature == kTrueTypeSignature || signature == kAppleTrueTypeSignature) {
                return Refuse(fault, MakeBuildFault(BuildFaultKind::TrueTypeFont, role));
            }
            return Refuse(fault, TableFault(BuildFaultKind::NotCffFont, role, image.data()));
        }
        case otf::Fault::DirectoryPastEnd:
            return Refuse(fault, MakeBuildFault(BuildFaultKind::DirectoryPastEnd, role,
                                                {font.view.header().numTables}));
        case otf::Fault::OutOfMemory:
            throw std::bad_alloc();
        default:
            break;
    }
    // The entries before one that runs past the file are checked first.
    for (const otf::TableRecord& table : font.Tables()) {
        if (!otf::IsKnownTag(table.tag)) {
            return Refuse(fault, TableFault(BuildFaultKind::UnknownTable, role, table.tag));
        }
        if (font.Find(table.tag)->directorySlot != table.directorySlot) {
            return Refuse(fault, TableFault(BuildFaultKind::TableTwice, role, table.tag));
        }
    }
    if (!parsed) {
        return Refuse(fault, TableFault(BuildFaultKind::TablePastEnd, role, font.view.faultEntry().tag));
    }
    return true;
}

// The two fonts must have the same tables and offset tables (the engine keeps
// the installed offset table and rebuilds each installed table).
bool CheckSameTables(const Font& oldFont, const Font& newFont, BuildFault& fault) {
    if (oldFont.Tables().size() != newFont.Tables().size()) {
        return Refuse(fault, MakeBuildFault(BuildFaultKind::TableCountsDiffer, BuildFont::Old,
                                            {Count(oldFont.Tables().size()), Count(newFont.Tables().size())}));
    }
    for (const otf::TableRecord& table : newFont.Tables()) {
        if (oldFont.Find(table.tag) == nullptr) {
            return Refuse(fault, TableFault(BuildFaultKind::TableMissing, BuildFont::New, table.tag));
        }
    }
    const otf::SfntHeader& a = oldFont.view.header();
    const otf::SfntHeader& b = newFont.view.header();
    if (a.searchRange != b.searchRange || a.entrySelector != b.entrySelector ||
        a.rangeShift != b.rangeShift) {
        return Refuse(fault, MakeBuildFault(BuildFaultKind::OffsetTablesDiffer, BuildFont::New,
                                            {b.searchRange, b.entrySelector, b.rangeShift, a.searchRange,
                                             a.entrySelector, a.rangeShift}));
    }
    return true;
}

// A revision describes each table by its bytes; checksums in NEW's directory
// and bytes outside its tables are not carried but made by the engine (zero
// fill, checksums of the rebuilt tables). NEW must agree with what it makes.
bool CheckNewFontLayout(Font& font, BuildFault& fault) {
    const Bytes& image = *font.image;
    // The engine places tables only on 4-byte boundaries and apart.
    const otf::Fault layout = font.view.CheckLayout();
    if (layout == otf::Fault::OutOfMemory) {
        throw std::bad_alloc();
    }
    if (layout != otf::Fault::None) {
        const otf::TableRecord& table = font.view.faultEntry();
        return Refuse(fault, layout == otf::Fault::Misaligned
                                 ? TableFault(BuildFaultKind::TableMisaligned, font.role, table.tag, {table.offset})
                                 : TableFault(BuildFaultKind::TablesOverlap, font.role, table.tag,
                                              {table.offset, table.length}));
    }
    for (const otf::TableRecord& table : font.Tables()) {
        if (table.HasTag("name") || table.HasTag("head")) {
            continue;  // recomputed by the engine
        }
        const uint32_t sum = otf::PaddedChecksum(font.TableBytes(table));
        if (sum != table.checkSum) {
            return Refuse(fault, TableFault(BuildFaultKind::ChecksumWrong, font.role, table.tag,
                                            {table.checkSum, sum}));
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
        return Refuse(fault, MakeBuildFault(BuildFaultKind::LongZeroTail, font.role,
                                            {Count(image.size() - paddedLastEnd), kLongestZeroTail}));
    }
    extents.emplace_back(image.size(), image.size());
    std::sort(extents.begin(), extents.end());
    size_t coveredEnd = 0;
    for (const auto& [begin, end] : extents) {
        for (size_t i = coveredEnd; i < begin; ++i) {
            if (image[i] != 0) {
                return Refuse(fault, MakeBuildFault(BuildFaultKind::ByteOutsideTables, font.role, {Count(i)}));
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
bool LoadNameTable(const Font& font, otf::NameTable& names, BuildFault& fault) {
    const otf::TableRecord* name = font.Find("name");
    if (name == nullptr) {
        return Refuse(fault, MakeBuildFault(BuildFaultKind::NoNameTable, font.role));
    }
    if (!names.Parse(font.TableBytes(*name)) || names.CheckStrings() != otf::Fault::None) {
        if (names.fault() == otf::Fault::OutOfMemory) {
            throw std::bad_alloc();
        }
        return Refuse(fault, MakeBuildFault(BuildFaultKind::NameTableDamaged, font.role));
    }
    return true;
}

// NEW as the engine will make it from OLD: every record 13 string takes the
// installed serial, then the name and head checksums and the
// checkSumAdjustment are recomputed.
bool MakeExpectedFont(const Font& newFont, const Serials& serials, Bytes& expected,
                      BuildFault& fault) {
    expected = *newFont.image;
    otf::NameTable names;
    if (!LoadNameTable(newFont, names, fault)) {
        return false;
    }
    const otf::TableRecord& name = *newFont.Find("name");
    for (const otf::NameRecord& record : names.Records()) {
        if (record.nameID != otf::kSerialNameId) {
            continue;
        }
        if (record.length > otf::kSerialSize) {
            return Refuse(fault, MakeBuildFault(BuildFaultKind::SerialStringTooLong, newFont.role,
                                                {record.length, Count(otf::kSerialSize)}));
        }
        const uint8_t* serial = record.platformID == otf::kMacPlatform ? serials.mac : serials.win;
        std::memcpy(expected.data() + name.offset + record.stringStart, serial, record.length);
    }
    const std::span<const uint8_t> nameBytes(expected.data() + name.offset, name.length);
    otf::WriteU32(expected.data() + name.EntryPosition() + 4, otf::PaddedChecksum(nameBytes));

    const otf::TableRecord* head = newFont.Find("head");
    if (head == nullptr) {
        return Refuse(fault, MakeBuildFault(BuildFaultKind::NoHeadTable, newFont.role));
    }
    if (head->length < otf::kCheckSumAdjustmentOffset + 4) {
        return Refuse(fault, MakeBuildFault(BuildFaultKind::HeadTableTooShort, newFont.role, {head->length}));
    }
    uint8_t* adjustment = expected.data() + head->offset + otf::kCheckSumAdjustmentOffset;
    otf::WriteU32(adjustment, 0);
    const std::span<const uint8_t> headBytes(expected.data() + head->offset, head->length);
    otf::WriteU32(expected.data() + head->EntryPosition() + 4, otf::PaddedChecksum(headBytes));
    otf::WriteU32(adjustment, otf::kChecksumMagic - otf::PaddedChecksum(expected));
    return true;
}

// The revision does not reproduce NEW at byte `position`: the fault names
// the part of NEW that holds it (OLD is named first, NEW second).
BuildFault MismatchAt(const Font& newFont, size_t position) {
    if (position < otf::kOffsetTableSize) {
        return MakeBuildFault(BuildFaultKind::OffsetTableNotReproduced, BuildFont::Old);
    }
    const size_t directoryEnd =
        otf::kOffsetTableSize + otf::kDirectoryEntrySize * newFont.Tables().size();
    if (position < directoryEnd) {
        const size_t slot = (position - otf::kOffsetTableSize) / otf::kDirectoryEntrySize;
        return TableFault(BuildFaultKind::DirectoryEntryNotReproduced, BuildFont::Old, newFont.Tables()[slot].tag);
    }
    for (const otf::TableRecord& table : newFont.Tables()) {
        if (position >= table.offset && position - table.offset < table.length) {
            return TableFault(BuildFaultKind::TableNotReproduced, BuildFont::Old, table.tag,
                              {Count(position - table.offset)});
        }
    }
    return MakeBuildFault(BuildFaultKind::OutsideTablesNotReproduced, BuildFont::Old, {Count(position)});
}

// BuildRevision without its guard against a lack of memory.
bool BuildCheckedRevision(const Bytes& oldImage, const Bytes& newImage, const BuildOptions& options,
                          BuildResult& result, BuildFault& fault) {
    result = BuildResult{};
    Font oldFont;
    Font newFont;
    if (!ParseFont(oldImage, BuildFont::Old, oldFont, fault) ||
        !ParseFont(newImage, BuildFont::New, newFont, fault) ||
        !CheckSameTables(oldFont, newFont, fault) || !CheckNewFontLayout(newFont, fault)) {
        return false;
    }

    // The installed font's name table gives the default font name and the
    // serial that every installed copy keeps.
    otf::NameTable oldNames;
    if (!LoadNameTable(oldFont, oldNames, fault)) {
        return false;
    }
    if (options.fontName) {
        result.fontName = *options.fontName;
    } else {
        char text[otf::kFifthTextLimit + 1] = {};
        if (!oldNames.GetFifthRecordText(text)) {
            return Refuse(fault, MakeBuildFault(BuildFaultKind::NoFifthNameText, BuildFont::Old));
        }
        result.fontName = text;
    }
    if (result.fontName.empty()) {
        return Refuse(fault, MakeBuildFault(BuildFaultKind::FontNameEmpty, BuildFont::Old));
    }
    if (result.fontName.size() > kFontNameSize) {
        BuildFault tooLong = MakeBuildFault(BuildFaultKind::FontNameTooLong, BuildFont::Old,
                                            {Count(result.fontName.size()), Count(kFontNameSize)});
        tooLong.fontName = result.fontName;
        return Refuse(fault, std::move(tooLong));
    }
    Serials serials;
    if (!oldNames.GetSerialNumberTexts(serials.mac, serials.win)) {
        return Refuse(fault, MakeBuildFault(BuildFaultKind::NoSerialPair, BuildFont::Old, {Count(otf::kSerialSize)}));
    }

    const otf::TableRecord* oldHead = oldFont.Find("head");
    otf::HeadTable head;
    if (oldHead == nullptr || !head.Parse(oldFont.TableBytes(*oldHead))) {
        return Refuse(fault, MakeBuildFault(BuildFaultKind::NoCompleteHead, BuildFont::Old));
    }
    result.versionLimit = options.versionLimit.value_or(head.fontRevision);

    Bytes expected;
    if (!MakeExpectedFont(newFont, serials, expected, fault)) {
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
        return Refuse(fault, MakeBuildFault(BuildFaultKind::RevisionCannotBeLaidOut, BuildFont::Old));
    }

    // The engine makes a revised font no larger than the installed font,
    // the revision file and a short zero tail together.
    if (newImage.size() > LargestRevisedFont(oldImage.size(), revision.size())) {
        return Refuse(fault, MakeBuildFault(BuildFaultKind::NewFontTooLarge, BuildFont::New,
                                            {Count(newImage.size()), Count(oldImage.size()),
                                             Count(revision.size()), kLongestZeroTail}));
    }

    // The proof: the engine's own code must turn OLD into the expected font.
    Bytes revised;
    const RevisionStatus status = ReviseInMemory(oldImage, revision, revised);
    if (status != kStatusOk) {
        return Refuse(fault, MakeBuildFault(BuildFaultKind::EngineRefusesRevision, BuildFont::Old, {status}));
    }
    if (revised != expected) {
        const size_t common = std::min(revised.size(), expected.size());
        const auto mismatch = std::mismatch(revised.begin(), revised.begin() + common,
                                            expected.begin());
        const size_t position = static_cast<size_t>(mismatch.first - revised.begin());
        return Refuse(fault, position < common
                                 ? MismatchAt(newFont, position)
                                 : MakeBuildFault(BuildFaultKind::LengthNotReproduced, BuildFont::Old,
                                                  {Count(revised.size()), Count(expected.size())}));
    }

    result.revision = std::move(revision);
    result.tableCount = static_cast<int>(plans.size());
    return true;
}

}  // namespace

bool BuildRevision(const Bytes& oldImage, const Bytes& newImage, const BuildOptions& options,
                   BuildResult& result, BuildFault& fault) {
    // The work takes memory in proportion to the fonts; without it the
    // revision cannot be made, which is said like any other refusal.
    fault = BuildFault{};
    try {
        if (BuildCheckedRevision(oldImage, newImage, options, result, fault)) {
            return true;
        }
    } catch (const std::bad_alloc&) {
        fault = MakeBuildFault(BuildFaultKind::NoMemory, BuildFont::Old);
    }
    result = BuildResult{};
    return false;
}

}  // namespace kanafix::revise
