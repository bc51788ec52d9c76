#include "revise/revision_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "otf/bounds.h"
#include "otf/sfnt_header.h"
#include "platform/platform.h"

namespace kanafix::revise {
namespace {

using otf::kDirectoryEntrySize;
using otf::kOffsetTableSize;
using otf::RangeFits;
using otf::ReadU32;

constexpr size_t kNameOffset = 4;
constexpr size_t kVersionLimitOffset = 36;
constexpr size_t kNewFontLengthOffset = 40;
constexpr size_t kTableCountOffset = 44;
constexpr size_t kReservedOffset = 45;
constexpr size_t kCountSize = 4;

// A revision file's length is a signed 32-bit number.
constexpr uint64_t kLongestFile = std::numeric_limits<int32_t>::max();

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    return platform::Sys().ReadWholeFile(path, bytes, kLargestRevisionFile) == platform::FileStatus::Ok &&
           !bytes.empty();
}

}  // namespace

void RevisionTableRecord::Set(const uint8_t* recordTag, uint8_t slot, uint8_t rank, uint32_t patch,
                              uint32_t length, uint32_t offset) {
    otf::MakeTagText(tagText, recordTag);
    std::memcpy(tag, recordTag, sizeof tag);
    directorySlot = slot;
    offsetRank = rank;
    patchOffset = patch;
    newLength = length;
    newOffset = offset;
}

bool RevisionTableRecord::ParsePatch(const uint8_t* block, size_t available) {
    hasPatch = 1;
    copies.clear();
    inserts.clear();

    size_t position = 0;
    if (!RangeFits(available, position, kCountSize)) {
        return false;
    }
    const auto copyCount = static_cast<int32_t>(ReadU32(block + position));
    position += kCountSize;
    if (copyCount > 0) {
        // Every operation must be in the file before any is made.
        const uint64_t copyBytes = uint64_t{kCopyOperationSize} * static_cast<uint32_t>(copyCount);
        if (!RangeFits(available, position, copyBytes)) {
            return false;
        }
        copies.reserve(static_cast<size_t>(copyCount));
        for (int32_t j = 0; j < copyCount; ++j) {
            auto copy = std::make_unique<CopyOperation>();
            copy->sourceOffset = ReadU32(block + position);
            copy->length = ReadU32(block + position + 4);
            copy->targetOffset = ReadU32(block + position + 8);
            copies.push_back(std::move(copy));
            position += kCopyOperationSize;
        }
    }

    if (!RangeFits(available, position, kCountSize)) {
        return false;
    }
    const auto insertCount = static_cast<int32_t>(ReadU32(block + position));
    position += kCountSize;
    if (insertCount <= 0) {
        return true;
    }
    // Each insert takes at least its header: a count that cannot fit is
    // refused before anything is allocated for it.
    const uint64_t leastBytes = uint64_t{kInsertHeaderSize} * static_cast<uint32_t>(insertCount);
    if (!RangeFits(available, position, leastBytes)) {
        return false;
    }
    inserts.reserve(static_cast<size_t>(insertCount));
    for (int32_t j = 0; j < insertCount; ++j) {
        if (!RangeFits(available, position, kInsertHeaderSize)) {
            return false;
        }
        auto insert = std::make_unique<InsertOperation>();
        insert->targetOffset = ReadU32(block + position);
        insert->length = ReadU32(block + position + 4);
        position += kInsertHeaderSize;
        if (!RangeFits(available, position, insert->length)) {
            return false;
        }
        insert->bytes.assign(insert->length + size_t{1}, 0);
        std::memcpy(insert->bytes.data(), block + position, insert->length);
        position += insert->length;
        inserts.push_back(std::move(insert));
    }
    return true;
}

bool RevisionFile::ProbeHeader(const std::string& path, char* name, uint32_t& limit) {
    platform::FileFailure failure;
    return ProbeHeader(path, name, limit, failure) == ProbeResult::Ok;
}

ProbeResult RevisionFile::ProbeHeader(const std::string& path, char* name, uint32_t& limit,
                                      platform::FileFailure& failure) {
    uint8_t header[kRevisionHeaderSize] = {};
    uint64_t size = 0;
    const platform::FileStatus read =
        platform::Sys().ReadFileStart(path, header, kLargestRevisionFile, size, failure);
    if (read == platform::FileStatus::TooLarge) {
        return ProbeResult::TooLarge;
    }
    if (read != platform::FileStatus::Ok) {
        return ProbeResult::Unreadable;
    }
    fileLength = static_cast<int32_t>(size);
    if (size < kRevisionHeaderSize || std::memcmp(header, kRevisionMagic, sizeof kRevisionMagic - 1) != 0) {
        return ProbeResult::NotRevisionFile;
    }
    std::memcpy(name, header + kNameOffset, kFontNameSize);
    limit = ReadU32(header + kVersionLimitOffset);
    return ProbeResult::Ok;
}

bool RevisionFile::Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) {
        return false;
    }
    return ReadFromBytes(std::move(bytes));
}

bool RevisionFile::ReadFromBytes(std::vector<uint8_t> bytes) {
    tables.clear();
    // Every size the file gives is checked before it is allocated; what
    // remains (the file's own copy, insert data) may still meet a lack of
    // memory, which refuses the file like any other fault.
    try {
        if (ParseBytes(std::move(bytes))) {
            return true;
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

bool RevisionFile::ParseBytes(std::vector<uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > kLongestFile) {
        return false;
    }
    fileLength = static_cast<int32_t>(bytes.size());
    fileBytes = std::move(bytes);
    fileBytes.push_back(0);  // the file followed by one zero byte
    const size_t size = static_cast<size_t>(fileLength);
    if (size < kRevisionHeaderSize) {
        return false;
    }

    const uint8_t* file = fileBytes.data();
    std::memcpy(magic, file, sizeof magic);
    std::memcpy(fontName, file + kNameOffset, sizeof fontName);
    versionLimit = ReadU32(file + kVersionLimitOffset);
    newFontLength = ReadU32(file + kNewFontLengthOffset);
    tableCount = file[kTableCountOffset];
    std::memcpy(reserved, file + kReservedOffset, sizeof reserved);
    if (std::memcmp(magic, kRevisionMagic, sizeof magic) != 0) {
        return false;
    }

    tables.reserve(tableCount);
    for (size_t i = 0; i < tableCount; ++i) {
        const size_t position = kRevisionHeaderSize + kRevisionRecordSize * i;
        if (!RangeFits(size, position, kRevisionRecordSize)) {
            return false;
        }
        const uint8_t* p = file + position;
        auto record = std::make_unique<RevisionTableRecord>();
        record->Set(p, p[4], p[5], ReadU32(p + 6), ReadU32(p + 10), ReadU32(p + 14));
        RevisionTableRecord& added = *record;
        tables.push_back(std::move(record));
        if (added.patchOffset >= size) {
            return false;
        }
        if (added.patchOffset > 0 &&
            !added.ParsePatch(file + added.patchOffset, size - added.patchOffset)) {
            return false;
        }
    }
    return LayoutFits();
}

bool RevisionFile::LayoutFits() const {
    // The revised font holds at least its offset table and directory.
    uint64_t lastEnd = kOffsetTableSize + uint64_t{kDirectoryEntrySize} * tableCount;
    for (const auto& record : tables) {
        const uint64_t end = uint64_t{record->newOffset} + record->newLength;
        if (end > newFontLength) {
            return false;
        }
        lastEnd = std::max(lastEnd, end);
    }
    // Past the last table only its padding may follow: a length beyond it
    // would ask for memory no table fills.
    return newFontLength <= (lastEnd + 3) / 4 * 4;
}

const RevisionTableRecord* RevisionFile::FindBySlot(int slot) const {
    for (const auto& record : tables) {
        if (record->directorySlot == slot) {
            return record.get();
        }
    }
    return nullptr;
}

}  // namespace kanafix::revise
