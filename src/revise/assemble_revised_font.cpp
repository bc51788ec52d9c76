// The assembly of the revised font: the revision file rebuilds every table,
// the tables are placed in a zero-filled image of the size the revision file
// gives, and the record 13 strings and the checksums are written.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "otf/byte_order.h"
#include "otf/sfnt_header.h"
#include "otf/table_layout.h"
#include "revise/font_reviser.h"
#include "revise/progress_report.h"

namespace kanafix::revise {
namespace {

// Larger revised fonts could not be read back by the verification.
constexpr uint32_t kLargestRevisedFont = INT32_MAX;

// A table without a patch block is carried over unchanged. It gets the new
// directory entry that rebuilding would give it (its installed length, the
// checksum of its padded extent), but no copy of its bytes: its new bytes
// are its installed bytes (`data`), so newBytes stays empty and the image
// is filled straight from the installed font.
void CarryUnchangedTable(otf::TableRecord& table, const RevisionTableRecord& revision) {
    std::vector<uint8_t>().swap(table.newBytes);
    table.directorySlot = revision.directorySlot;
    table.offsetRank = revision.offsetRank;
    table.paddedLength = otf::RoundUp4(static_cast<int32_t>(table.length));
    std::memcpy(table.newTag, table.tag, sizeof table.newTag);
    table.newLength = table.length;
    table.newOffset = revision.newOffset;
    table.newCheckSum = otf::PaddedChecksum(table.data, table.availableLength, table.length);
}

// The new bytes of a rebuilt table: its own, or its installed ones when it
// was carried over unchanged.
const uint8_t* NewTableBytes(const otf::TableRecord& table, bool carried) {
    return carried ? table.data : table.newBytes.data();
}

}  // namespace

RevisionStatus FontReviser::MakeRevisedImage(const std::string& path,
                                             const std::string& revisionPath,
                                             ProgressCallback callback, void* context,
                                             int fontCount, int fontIndex,
                                             const std::vector<uint8_t>* revisionBytes) {
    const ProgressReporter progress(path, callback, context, fontCount, fontIndex);
    revisionFault = RevisionFault::None;
    if (progress.Step(40, kStepOpening)) {
        return kStatusStopped;
    }
    revisionFile = std::make_unique<RevisionFile>();
    const bool read = revisionBytes != nullptr ? revisionFile->ReadFromBytes(*revisionBytes)
                                               : revisionFile->Read(revisionPath);
    if (!read) {
        revisionFault = revisionFile->fault;
        return kStatusRevisionUnreadable;
    }
    if (progress.Step(55, kStepReading)) {
        return kStatusStopped;
    }
    const RevisionStatus built = BuildRevisedImage(path, callback, context, fontCount, fontIndex);
    if (built != kStatusOk) {
        std::vector<uint8_t>().swap(newImage);
        return built;
    }
    return progress.StepFloating(90, kStepCreating) ? kStatusStopped : kStatusOk;
}

RevisionStatus FontReviser::BuildRevisedImage(const std::string& path, ProgressCallback callback,
                                              void* context, int fontCount, int fontIndex) {
    if (!revisionFile || sfntHeader.flavour != 2) {
        return kStatusFontUnusable;
    }
    std::vector<const RevisionTableRecord*> bySlot;
    try {
        const RevisionStatus planned = CheckRevisionAgainstFont(bySlot);
        if (planned != kStatusOk) {
            return planned;
        }
    } catch (const std::bad_alloc&) {
        return kStatusNotInstalled;
    }
    const uint32_t newSize = revisionFile->newFontLength;

    // Only now, with the layout known to be sound and bounded, is anything
    // the revision file sizes allocated.
    std::vector<bool> carried(installedTables.size(), false);
    try {
        for (size_t slot = 0; slot < bySlot.size(); ++slot) {
            const RevisionTableRecord& record = *bySlot[slot];
            const size_t index = InstalledIndex(record.tagText);
            otf::TableRecord& table = *installedTables[index];
            carried[index] = record.hasPatch == 0 && table.data != nullptr;
            if (carried[index]) {
                CarryUnchangedTable(table, record);
            } else if (!table.ApplyRevision(record)) {
                revisionFault = RevisionFault::OperationOutsideTable;
                return kStatusFontUnusable;
            }
        }
    } catch (const std::bad_alloc&) {
        // A table the revision file sizes within the revised font, but for
        // which there is no memory: the revised font cannot be made.
        return kStatusNotInstalled;
    }
    for (size_t i = 0; i < installedTables.size(); ++i) {
        const otf::TableRecord& table = *installedTables[i];
        if (!carried[i] && table.newBytes.size() < table.newLength) {
            revisionFault = RevisionFault::OperationOutsideTable;
            return kStatusFontUnusable;
        }
    }

    try {
        newImage.assign(newSize, 0);
    } catch (const std::bad_alloc&) {
        return kStatusNotInstalled;
    }
    newImageSize = newSize;

    uint8_t* image = newImage.data();
    otf::WriteU32(image, sfntHeader.sfntVersion);
    otf::WriteU16(image + 4, sfntHeader.numTables);
    otf::WriteU16(image + 6, sfntHeader.searchRange);
    otf::WriteU16(image + 8, sfntHeader.entrySelector);
    otf::WriteU16(image + 10, sfntHeader.rangeShift);
    for (size_t i = 0; i < installedTables.size(); ++i) {
        const otf::TableRecord& table = *installedTables[i];
        uint8_t* entry = image + otf::kOffsetTableSize +
                         size_t{otf::kDirectoryEntrySize} * static_cast<uint32_t>(table.directorySlot);
        std::memcpy(entry, table.newTag, 4);
        otf::WriteU32(entry + 4, table.newCheckSum);
        otf::WriteU32(entry + 8, table.newOffset);
        otf::WriteU32(entry + 12, table.newLength);
        if (table.newLength > 0) {
            std::memcpy(image + table.newOffset, NewTableBytes(table, carried[i]), table.newLength);
        }
    }

    const RevisionStatus serials =
        WriteSerialStrings(path, sfntHeader, callback, context, fontCount, fontIndex);
    if (serials != kStatusOk) {
        return serials;
    }
    return AdjustChecksum(path, sfntHeader, callback, context, fontCount, fontIndex);
}

size_t FontReviser::InstalledIndex(const char* tagText) const {
    for (size_t i = 0; i < installedTables.size(); ++i) {
        if (otf::TagTextEquals(installedTables[i]->tagText, tagText)) {
            return i;
        }
    }
    return installedTables.size();
}

RevisionStatus FontReviser::CheckRevisionAgainstFont(std::vector<const RevisionTableRecord*>& bySlot) {
    bySlot.clear();
    // The revision file must describe exactly the installed tables, in a
    // revised font large enough for the offset table and the directory.
    const uint32_t tableCount = revisionFile->tableCount;
    if (tableCount != sfntHeader.numTables || tableCount != installedTables.size()) {
        revisionFault = RevisionFault::TableCountDiffers;
        return kStatusFontUnusable;
    }
    const uint32_t newSize = revisionFile->newFontLength;
    const uint64_t headerSize = otf::kOffsetTableSize + uint64_t{otf::kDirectoryEntrySize} * tableCount;
    if (newSize < headerSize || newSize > kLargestRevisedFont) {
        revisionFault = newSize < headerSize ? RevisionFault::FontTooShort : RevisionFault::FontTooLarge;
        return kStatusFontUnusable;
    }
    // Tables are built from installed bytes and bytes the revision file
    // carries; a revised font larger than both files and the short zero
    // tail together would be made mostly of zero fill, and is refused before
    // any of it is allocated.
    if (newSize > LargestRevisedFont(installedImage.size(), static_cast<uint32_t>(revisionFile->fileLength))) {
        revisionFault = RevisionFault::FontTooLarge;
        return kStatusRevisionUnreadable;
    }

    // Every slot gets its table, and each installed table one slot. The
    // extents are the tables as they will lie: carried ones keep their
    // installed length.
    std::vector<bool> named(installedTables.size(), false);
    std::vector<otf::TableExtent> extents;
    bySlot.reserve(tableCount);
    extents.reserve(tableCount);
    for (uint32_t slot = 0; slot < tableCount; ++slot) {
        const RevisionTableRecord* record = revisionFile->FindBySlot(static_cast<int>(slot));
        if (record == nullptr) {
            revisionFault = RevisionFault::SlotMissing;
            return kStatusFontUnusable;
        }
        const size_t index = InstalledIndex(record->tagText);
        if (index == installedTables.size()) {
            revisionFault = RevisionFault::TagNotInstalled;
            return kStatusFontUnusable;
        }
        if (named[index]) {
            revisionFault = RevisionFault::TableNamedTwice;
            return kStatusFontUnusable;
        }
        named[index] = true;
        const otf::TableRecord& table = *installedTables[index];
        const bool carried = record->hasPatch == 0 && table.data != nullptr;
        const uint32_t length = carried ? table.length : record->newLength;
        if (uint64_t{record->newOffset} + length > newSize) {
            revisionFault = RevisionFault::TableOutsideFont;
            return kStatusFontUnusable;
        }
        bySlot.push_back(record);
        extents.push_back({record->newOffset, length});
    }
    // A revision that puts a table off a 4-byte boundary or over the
    // directory or another table would give a font whose checksums do not
    // hold.
    const size_t misplaced = otf::FirstMisplacedTable(extents, headerSize);
    if (misplaced != extents.size()) {
        revisionFault = extents[misplaced].offset % 4 != 0 ? RevisionFault::TableOffBoundary
                                                           : RevisionFault::TablesOverlap;
        return kStatusRevisionUnreadable;
    }
    return kStatusOk;
}

}  // namespace kanafix::revise
