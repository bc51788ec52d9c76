// The record 13 (serial) strings, read from the installed font when it was
// loaded, written into the revised name table; then the head table's
// checksum and the font-wide checkSumAdjustment.
#include <algorithm>
#include <cstring>

#include "otf/byte_order.h"
#include "otf/font_view.h"
#include "otf/head_table.h"
#include "otf/name_table.h"
#include "revise/progress_report.h"
#include "revise/serial_strings.h"

namespace kanafix::revise {
namespace {

// The OpenType checksum of a table of the image: its length raised to a
// multiple of 4, padding missing at the end of the image read as zero.
uint32_t ImageTableChecksum(std::span<const uint8_t> image, const otf::TableRecord& table) {
    return otf::PaddedChecksum(image.data() + table.offset, image.size() - table.offset, table.length);
}

// The word sum of the image, from byte `from` (a multiple of 4) for `count`
// bytes, a final partial word padded with zeros.
uint32_t ImageSum(std::span<const uint8_t> image, size_t from, size_t count) {
    return otf::PaddedChecksum(image.data() + from, image.size() - from, count);
}

}  // namespace

// The revised image's own offset table, written from the installed one,
// gives its directory.
RevisionStatus WriteSerialStrings(std::span<uint8_t> newImage, const uint8_t* macSerial,
                                  const uint8_t* winSerial, const ProgressReporter& progress) {
    otf::FontView view;
    view.Parse(newImage);
    return WriteSerialStrings(newImage, view, macSerial, winSerial, progress);
}

RevisionStatus WriteSerialStrings(std::span<uint8_t> newImage, const otf::FontView& view,
                                  const uint8_t* macSerial, const uint8_t* winSerial,
                                  const ProgressReporter& progress) {
    // The revised name table, parsed once: every record, and every string
    // this pass writes, must lie inside the table; a table that breaks this
    // is no usable name table.
    const otf::TableRecord* name = nullptr;
    const std::span<const uint8_t> nameBytes = view.Ok() ? view.Find("name", &name)
                                                         : std::span<const uint8_t>();
    otf::NameTable names;
    if (name == nullptr || !names.Parse(nameBytes)) {
        return kStatusNoNameTable;
    }
    for (const otf::NameRecord& record : names.Records()) {
        if (record.nameID == otf::kSerialNameId && !record.stringInside) {
            return kStatusNoNameTable;
        }
    }

    if (progress.Step(65, kStepWritingSerial)) {
        return kStatusStopped;
    }

    // The revised record decides how many bytes are written: a shorter
    // installed string leaves zeros at the end, a longer one is cut. A record
    // longer than the buffers gets the whole carried string, then zeros.
    for (const otf::NameRecord& record : names.Records()) {
        if (record.nameID != otf::kSerialNameId) {
            continue;
        }
        uint8_t* target = newImage.data() + name->offset + record.stringStart;
        std::memset(target, 0, record.length);
        const uint8_t* source = record.platformID == otf::kMacPlatform ? macSerial : winSerial;
        std::memcpy(target, source, std::min<size_t>(record.length, otf::kSerialSize));
    }
    otf::WriteU32(newImage.data() + name->EntryPosition() + 4, ImageTableChecksum(newImage, *name));
    return kStatusOk;
}

RevisionStatus AdjustChecksum(std::span<uint8_t> newImage, const ProgressReporter& progress,
                              uint32_t& imageWordSum) {
    otf::FontView view;
    view.Parse(newImage);
    return AdjustChecksum(newImage, view, progress, imageWordSum);
}

RevisionStatus AdjustChecksum(std::span<uint8_t> newImage, const otf::FontView& view,
                              const ProgressReporter& progress, uint32_t& imageWordSum) {
    // A head table too short to hold checkSumAdjustment counts as missing.
    const otf::TableRecord* headEntry = view.Ok() ? view.Find("head") : nullptr;
    const bool found = headEntry != nullptr && headEntry->length >= otf::kCheckSumAdjustmentOffset + 4;
    const otf::TableRecord head = found ? *headEntry : otf::TableRecord();
    uint8_t* adjustment = found ? newImage.data() + head.offset + otf::kCheckSumAdjustmentOffset
                                : nullptr;
    if (found) {
        otf::WriteU32(adjustment, 0);
        otf::WriteU32(newImage.data() + head.EntryPosition() + 4, ImageTableChecksum(newImage, head));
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
