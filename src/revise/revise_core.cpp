#include "revise/revise_core.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "manifest/font_pins.h"
#include "otf/byte_order.h"
#include "otf/font_view.h"
#include "otf/head_table.h"
#include "otf/limits.h"
#include "otf/table_layout.h"
#include "revise/serial_strings.h"
#include "revise/table_patch.h"

namespace kanafix::revise {
namespace {

size_t InstalledIndex(std::span<const otf::TableRecord> tables, const char* tagText) {
    for (size_t i = 0; i < tables.size(); ++i) {
        if (otf::TagTextEquals(tables[i].tagText, tagText)) {
            return i;
        }
    }
    return tables.size();
}

uint64_t DirectoryEnd(uint32_t tableCount) {
    return otf::kOffsetTableSize + uint64_t{otf::kDirectoryEntrySize} * tableCount;
}

// Clears the bytes of `image` from `from` on that no table covers: the
// tables are given with their padded extents, which they write themselves.
void ClearGaps(std::span<uint8_t> image, size_t from, std::vector<otf::TableExtent>& tables) {
    std::sort(tables.begin(), tables.end(),
              [](const otf::TableExtent& a, const otf::TableExtent& b) { return a.offset < b.offset; });
    size_t cleared = from;
    for (const otf::TableExtent& table : tables) {
        if (table.offset > cleared) {
            std::memset(image.data() + cleared, 0, table.offset - cleared);
        }
        cleared = std::max<size_t>(cleared, size_t{table.offset} + table.length);
    }
    if (cleared < image.size()) {
        std::memset(image.data() + cleared, 0, image.size() - cleared);
    }
}

// Places every table into `image` (its size already checked against the
// layout) and writes the offset table and the directory.
void PlaceTables(const LoadedFont& font, const std::vector<const RevisionTableRecord*>& bySlot,
                 const std::vector<size_t>& installedBySlot, std::span<uint8_t> image,
                 std::vector<otf::TableExtent>& placed) {
    uint8_t* bytes = image.data();
    const otf::SfntHeader& header = font.view.header();
    otf::WriteU32(bytes, header.sfntVersion);
    otf::WriteU16(bytes + 4, header.numTables);
    otf::WriteU16(bytes + 6, header.searchRange);
    otf::WriteU16(bytes + 8, header.entrySelector);
    otf::WriteU16(bytes + 10, header.rangeShift);
    for (size_t slot = 0; slot < bySlot.size(); ++slot) {
        const RevisionTableRecord& record = *bySlot[slot];
        const otf::TableRecord& table = font.view.Records()[installedBySlot[slot]];
        const uint32_t length = RebuiltLength(table, record);
        const uint64_t paddedEnd = std::min<uint64_t>((uint64_t{record.newOffset} + length + 3) / 4 * 4,
                                                      image.size());
        const std::span<uint8_t> target =
            image.subspan(record.newOffset, static_cast<size_t>(paddedEnd - record.newOffset));
        const uint32_t checksum = RebuildTable(table, record, target);

        uint8_t* entry = bytes + otf::kOffsetTableSize + size_t{otf::kDirectoryEntrySize} * slot;
        std::memcpy(entry, table.tag, 4);
        otf::WriteU32(entry + 4, checksum);
        otf::WriteU32(entry + 8, record.newOffset);
        otf::WriteU32(entry + 12, length);
        if (!target.empty()) {
            placed.push_back({record.newOffset, static_cast<uint32_t>(target.size())});
        }
    }
}

// The revision file and the finished image against what a signed manifest
// pins of them, over the bytes already in memory.
RevisionStatus CheckSignedRevision(const RevisionFile& revision, std::span<const uint8_t> image,
                                   const manifest::RevisionPins& pins, RevisionFault& fault) {
    const size_t fileLength = static_cast<size_t>(std::max(revision.fileLength, 0));
    bool available = true;
    if (fileLength > revision.fileBytes.size() ||
        !manifest::RevisionBytesMatch({revision.fileBytes.data(), fileLength}, pins, available)) {
        fault = RevisionFault::NotAsSigned;
        return available ? kStatusRevisionUnreadable : kStatusNotInstalled;
    }
    std::string differing;
    switch (manifest::CheckPinnedTables(image, pins, differing)) {
        case manifest::PinCheck::Match:
            return kStatusOk;
        case manifest::PinCheck::Differs:
            fault = RevisionFault::ResultNotAsSigned;
            return kStatusFontUnusable;
        case manifest::PinCheck::Unavailable:
            break;
    }
    return kStatusNotInstalled;
}

}  // namespace

RevisionStatus CheckRevisionAgainstFont(const LoadedFont& font, const RevisionFile& revision,
                                        std::vector<const RevisionTableRecord*>& bySlot,
                                        std::vector<size_t>& installedBySlot, RevisionFault& fault) {
    bySlot.clear();
    installedBySlot.clear();
    const std::span<const otf::TableRecord> tables = font.view.Records();
    // The revision file must describe exactly the installed tables, in a
    // revised font large enough for the offset table and the directory.
    const uint32_t tableCount = revision.tableCount;
    if (tableCount != font.view.header().numTables || tableCount != tables.size()) {
        fault = RevisionFault::TableCountDiffers;
        return kStatusFontUnusable;
    }
    const uint32_t newSize = revision.newFontLength;
    const uint64_t headerSize = DirectoryEnd(tableCount);
    if (newSize < headerSize || newSize > otf::kLargestFile) {
        fault = newSize < headerSize ? RevisionFault::FontTooShort : RevisionFault::FontTooLarge;
        return kStatusFontUnusable;
    }
    // Tables are built from installed bytes and bytes the revision file
    // carries; a revised font larger than both files and the short zero
    // tail together would be made mostly of zero fill, and is refused before
    // any of it is allocated.
    if (newSize > LargestRevisedFont(font.bytes.size(), static_cast<uint32_t>(revision.fileLength))) {
        fault = RevisionFault::FontTooLarge;
        return kStatusRevisionUnreadable;
    }

    // Every slot gets its table, and each installed table one slot. The
    // extents are the tables as they will lie: carried ones keep their
    // installed length.
    std::vector<bool> named(tables.size(), false);
    std::vector<otf::TableExtent> extents;
    bySlot.reserve(tableCount);
    installedBySlot.reserve(tableCount);
    extents.reserve(tableCount);
    for (uint32_t slot = 0; slot < tableCount; ++slot) {
        const RevisionTableRecord* record = revision.FindBySlot(static_cast<int>(slot));
        if (record == nullptr) {
            fault = RevisionFault::SlotMissing;
            return kStatusFontUnusable;
        }
        const size_t index = InstalledIndex(tables, record->tagText);
        if (index == tables.size()) {
            fault = RevisionFault::TagNotInstalled;
            return kStatusFontUnusable;
        }
        if (named[index]) {
            fault = RevisionFault::TableNamedTwice;
            return kStatusFontUnusable;
        }
        named[index] = true;
        const uint32_t length = RebuiltLength(tables[index], *record);
        if (uint64_t{record->newOffset} + length > newSize) {
            fault = RevisionFault::TableOutsideFont;
            return kStatusFontUnusable;
        }
        bySlot.push_back(record);
        installedBySlot.push_back(index);
        extents.push_back({record->newOffset, length});
    }
    // A revision that puts a table off a 4-byte boundary or over the
    // directory or another table would give a font whose checksums do not
    // hold.
    const size_t misplaced = otf::FirstMisplacedTable(extents, headerSize);
    if (misplaced != extents.size()) {
        fault = extents[misplaced].offset % 4 != 0 ? RevisionFault::TableOffBoundary
                                                   : RevisionFault::TablesOverlap;
        return kStatusRevisionUnreadable;
    }
    // Every operation stays inside its installed table and its new table.
    for (size_t slot = 0; slot < bySlot.size(); ++slot) {
        if (!RebuildFits(tables[installedBySlot[slot]], *bySlot[slot])) {
            fault = RevisionFault::OperationOutsideTable;
            return kStatusFontUnusable;
        }
    }
    return kStatusOk;
}

RevisionStatus ReviseInstalledFont(const LoadedFont& font, const RevisionFile& revision,
                                   const ProgressReporter& progress, RevisedFont& revised,
                                   RevisionFault& fault, const manifest::RevisionPins* pins) {
    revised = {};
    if (!font.view.Ok()) {
        return kStatusFontUnusable;
    }
    std::vector<const RevisionTableRecord*> bySlot;
    std::vector<size_t> installedBySlot;
    std::vector<otf::TableExtent> placed;
    try {
        const RevisionStatus checked = CheckRevisionAgainstFont(font, revision, bySlot, installedBySlot, fault);
        if (checked != kStatusOk) {
            return checked;
        }
        placed.reserve(bySlot.size());
    } catch (const std::bad_alloc&) {
        return kStatusNotInstalled;
    }

    // Only now, with the layout known to be sound and bounded, is the image
    // the revision file sizes allocated; a table for which there is no
    // memory means the revised font cannot be made.
    try {
        if (!revised.image.Allocate(revision.newFontLength)) {
            return kStatusNotInstalled;
        }
        const std::span<uint8_t> image(revised.image.data(), revised.image.size());
        PlaceTables(font, bySlot, installedBySlot, image, placed);
        ClearGaps(image, static_cast<size_t>(DirectoryEnd(revision.tableCount)), placed);
    } catch (const std::bad_alloc&) {
        revised = {};
        return kStatusNotInstalled;
    }

    // The record 13 and checksum passes share one parse of the directory
    // just written; they change table bytes and checksums, never an offset
    // or a length.
    const std::span<uint8_t> image(revised.image.data(), revised.image.size());
    otf::FontView view;
    view.Parse(image);
    RevisionStatus status = WriteSerialStrings(image, view, font.serials.mac, font.serials.win, progress);
    uint32_t imageWordSum = 0;
    if (status == kStatusOk) {
        status = AdjustChecksum(image, view, progress, imageWordSum);
    }
    if (status == kStatusOk && pins != nullptr) {
        status = CheckSignedRevision(revision, image, *pins, fault);
    }
    if (status != kStatusOk) {
        revised = {};
        return status;
    }
    // The verification reads whole words only: the final partial word is
    // left out of the sum it expects.
    revised.wholeWordSum = imageWordSum - otf::FinalPartialWord(image.data(), image.size());
    revised.verifies = imageWordSum == otf::kChecksumMagic;
    otf::HeadTable head;
    if (head.Parse(view.Find("head", nullptr))) {
        revised.fontRevision = head.fontRevision;
    }
    return progress.StepFloating(90, kStepCreating) ? kStatusStopped : kStatusOk;
}

}  // namespace kanafix::revise
