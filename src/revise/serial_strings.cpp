// The record 13 (serial) strings: read from the installed font before the
// assembly, written into the revised name table afterwards; then the head
// table's checksum and the font-wide checkSumAdjustment.
#include <algorithm>
#include <cstring>

#include "otf/bounds.h"
#include "otf/byte_order.h"
#include "otf/head_table.h"
#include "otf/name_table.h"
#include "otf/sfnt_header.h"
#include "revise/font_reviser.h"
#include "revise/progress_report.h"
#include "revise/serial_strings.h"

namespace kanafix::revise {
namespace {

constexpr size_t kNameHeaderSize = 6;
constexpr size_t kNameRecordSize = 12;
constexpr uint16_t kMacPlatform = 1;

// A table of the revised image as its directory entry gives it.
struct ImageTable {
    size_t entryPosition = 0;  // of the 16-byte directory entry
    uint32_t offset = 0;
    uint32_t length = 0;
};

// The first of the directory entries 0 .. numTables - 1 whose tag text
// equals `tagText` and whose table lies inside the image.
bool FindImageTable(std::span<const uint8_t> image, uint16_t numTables, const char* tagText,
                    ImageTable& found) {
    for (uint32_t i = 0; i < numTables; ++i) {
        const std::span<const uint8_t> entry = otf::DirectoryEntryAt(image, i);
        if (entry.empty()) {
            return false;
        }
        char text[otf::kTagTextSize];
        otf::MakeTagText(text, entry.data());
        if (!otf::TagTextEquals(text, tagText)) {
            continue;
        }
        found.entryPosition = otf::kOffsetTableSize + size_t{otf::kDirectoryEntrySize} * i;
        found.offset = otf::ReadU32(entry.data() + 8);
        found.length = otf::ReadU32(entry.data() + 12);
        return otf::RangeFits(image.size(), found.offset, found.length);
    }
    return false;
}

// The OpenType checksum of a table of the image: its length raised to a
// multiple of 4, padding missing at the end of the image read as zero.
uint32_t ImageTableChecksum(std::span<const uint8_t> image, const ImageTable& table) {
    return otf::PaddedChecksum(image.data() + table.offset, image.size() - table.offset, table.length);
}

// The word sum of the image, from byte `from` (a multiple of 4) for `count`
// bytes, a final partial word padded with zeros.
uint32_t ImageSum(std::span<const uint8_t> image, size_t from, size_t count) {
    return otf::PaddedChecksum(image.data() + from, image.size() - from, count);
}

// One name record 13 of the revised name table: where its string lies in the image.
struct SerialRecord {
    uint16_t platformID = 0;
    size_t position = 0;
    uint16_t length = 0;
};

// The record 13 strings of the revised name table. False when the header,
// a record or one of those strings runs past the table.
bool FindSerialRecords(std::span<const uint8_t> image, const ImageTable& name,
                       std::vector<SerialRecord>& serials) {
    if (name.length < kNameHeaderSize) {
        return false;
    }
    const uint8_t* table = image.data() + name.offset;
    const uint16_t count = otf::ReadU16(table + 2);
    const uint16_t storage = otf::ReadU16(table + 4);
    if (!otf::RangeFits(name.length, kNameHeaderSize, uint64_t{kNameRecordSize} * count)) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* record = table + kNameHeaderSize + kNameRecordSize * i;
        if (otf::ReadU16(record + 6) != otf::kSerialNameId) {
            continue;
        }
        SerialRecord serial;
        serial.platformID = otf::ReadU16(record);
        serial.length = otf::ReadU16(record + 8);
        const uint64_t start = uint64_t{storage} + otf::ReadU16(record + 10);
        if (!otf::RangeFits(name.length, start, serial.length)) {
            return false;
        }
        serial.position = name.offset + static_cast<size_t>(start);
        serials.push_back(serial);
    }
    return true;
}

}  // namespace

int FontReviser::ReadSerialStrings(std::span<const uint8_t> directoryEntry, uint8_t* macBuffer,
                                   uint8_t* winBuffer) {
    if (directoryEntry.size() < otf::kDirectoryEntrySize) {
        return 0;
    }
    char tagText[otf::kTagTextSize];
    otf::MakeTagText(tagText, directoryEntry.data());
    if (!otf::TagTextEquals(tagText, "name")) {
        return 0;
    }
    auto name = std::make_unique<otf::NameTableRecord>();
    if (!name->Init(otf::kKindNameTableRecord, directoryEntry, installedImage) ||
        !name->Load(installedImage)) {
        return 0;
    }
    // A string longer than the buffers counts as missing.
    return name->GetSerialNumberTexts(macBuffer, winBuffer) ? 1 : 0;
}

int FontReviser::ReadInstalledSerials() {
    std::memset(macSerial, 0, sizeof macSerial);
    std::memset(winSerial, 0, sizeof winSerial);
    for (uint32_t i = 0; i < sfntHeader.numTables; ++i) {
        const std::span<const uint8_t> entry = otf::DirectoryEntryAt(installedImage, i);
        if (entry.empty()) {
            return 0;
        }
        if (ReadSerialStrings(entry, macSerial, winSerial) == 1) {
            return 1;
        }
    }
    return 0;
}

RevisionStatus WriteSerialStrings(std::span<uint8_t> newImage, uint16_t numTables,
                                  const uint8_t* macSerial, const uint8_t* winSerial,
                                  const ProgressReporter& progress) {
    ImageTable name;
    if (!FindImageTable(newImage, numTables, "name", name)) {
        return kStatusNoNameTable;
    }
    // Every record, and every string this pass writes, must lie inside the
    // table; a table that breaks this is no usable name table.
    std::vector<SerialRecord> serials;
    if (!FindSerialRecords(newImage, name, serials)) {
        return kStatusNoNameTable;
    }

    if (progress.Step(65, kStepWritingSerial)) {
        return kStatusStopped;
    }

    // The revised record decides how many bytes are written: a shorter
    // installed string leaves zeros at the end, a longer one is cut. A record
    // longer than the buffers gets the whole carried string, then zeros.
    for (const SerialRecord& serial : serials) {
        uint8_t* target = newImage.data() + serial.position;
        std::memset(target, 0, serial.length);
        const uint8_t* source = serial.platformID == kMacPlatform ? macSerial : winSerial;
        std::memcpy(target, source, std::min<size_t>(serial.length, otf::kSerialSize));
    }
    otf::WriteU32(newImage.data() + name.entryPosition + 4, ImageTableChecksum(newImage, name));
    return kStatusOk;
}

RevisionStatus AdjustChecksum(std::span<uint8_t> newImage, uint16_t numTables,
                              const ProgressReporter& progress, uint32_t& imageWordSum) {
    ImageTable head;
    // A head table too short to hold checkSumAdjustment counts as missing.
    const bool found = FindImageTable(newImage, numTables, "head", head) &&
                       head.length >= otf::kCheckSumAdjustmentOffset + 4;
    uint8_t* adjustment = found ? newImage.data() + head.offset + otf::kCheckSumAdjustmentOffset
                                : nullptr;
    if (found) {
        otf::WriteU32(adjustment, 0);
        otf::WriteU32(newImage.data() + head.entryPosition + 4, ImageTableChecksum(newImage, head));
    }
    const uint32_t sum = ImageSum(newImage, 0, newImage.size());
    const uint32_t value = otf::kChecksumMagic - sum;
    const RevisionStatus status = found ? kStatusOk : kStatusNoHeadTable;
    imageWordSum = sum;

    if (progress.Step(75, kStepChecksum)) {
        return kStatusStopped;
    }
    if (found) {
        // The sum of the finished image follows from the words the
        // adjustment lands in (two when the head table is not 4-aligned),
        // without another pass over the image.
        const size_t position = head.offset + otf::kCheckSumAdjustmentOffset;
        const size_t first = position / 4 * 4;
        const size_t span = std::min<size_t>((position + 4 + 3) / 4 * 4, newImage.size()) - first;
        const uint32_t before = ImageSum(newImage, first, span);
        otf::WriteU32(adjustment, value);
        imageWordSum = sum - before + ImageSum(newImage, first, span);
    }
    return status;
}

}  // namespace kanafix::revise
