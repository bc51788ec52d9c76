/*
 * Turns the bytes of a revision file into a header, one record per table and the copy and insert
 * operations of each patch, and refuses input whose counts, offsets or lengths run past its end.
 * Both full reads end in ParseBytes, which reads the header, then the records in file order with
 * their patch blocks, and last checks the layout of the revised font. Records that name the same
 * patch block share one set of operations until one of them is edited. A probe reads only the
 * header and leaves the tables alone.
 */
#include "revise/revision_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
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

// Byte positions in the fixed header; the table count is a single byte, so the reserved bytes
// start right after it.
constexpr size_t kNameOffset = 4;
constexpr size_t kVersionLimitOffset = 36;
constexpr size_t kNewFontLengthOffset = 40;
constexpr size_t kTableCountOffset = 44;
constexpr size_t kReservedOffset = 45;
constexpr size_t kCountSize = 4;


// An empty file counts as unreadable, the same as one that is missing or over the size limit.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    return platform::Files().ReadWholeFile(path, bytes, kLargestRevisionFile) == platform::FileStatus::Ok &&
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

// Reads a copy count, the copies, an insert count and the inserts, in that order, from at most
// `available` bytes. The operations are gathered in a local set and handed to the record only on
// success, so after a false return the record has hasPatch set but no operations.
bool RevisionTableRecord::ParsePatch(const uint8_t* block, size_t available) {
    hasPatch = 1;
    operations.reset();
    auto parsed = std::make_shared<PatchOperations>();
    auto& copies = parsed->copies;
    auto& inserts = parsed->inserts;

    size_t position = 0;
    if (!RangeFits(available, position, kCountSize)) {
        return false;
    }
    // The count is signed: 0xFFFFFFFF reads as -1 and means no copies, and the insert count is
    // then expected right after it.
    const auto copyCount = static_cast<int32_t>(ReadU32(block + position));
    position += kCountSize;
    if (copyCount > 0) {
        // Every operation must be in the file before any is made.
        const uint64_t copyBytes = uint64_t{kCopyOperationSize} * static_cast<uint32_t>(copyCount);
        if (!RangeFits(available, position, copyBytes)) {
            return false;
        }
        for (int32_t j = 0; j < copyCount; ++j) {
            const uint32_t sourceOffset = ReadU32(block + position);
            const uint32_t length = ReadU32(block + position + 4);
            const uint32_t targetOffset = ReadU32(block + position + 8);
            position += kCopyOperationSize;
            // An empty copy moves nothing and gets no operation, but its offsets are not lost: the
            // furthest ones are kept. Empty copies from source 10 and 40 leave emptySourceReach at
            // 40.
            if (length == 0) {
                parsed->emptySourceReach = std::max(parsed->emptySourceReach, sourceOffset);
                parsed->emptyTargetReach = std::max(parsed->emptyTargetReach, targetOffset);
                continue;
            }
            auto copy = std::make_unique<CopyOperation>();
            copy->sourceOffset = sourceOffset;
            copy->length = length;
            copy->targetOffset = targetOffset;
            copies.push_back(std::move(copy));
        }
    }

    if (!RangeFits(available, position, kCountSize)) {
        return false;
    }
    const auto insertCount = static_cast<int32_t>(ReadU32(block + position));
    position += kCountSize;
    if (insertCount <= 0) {
        operations = std::move(parsed);
        return true;
    }
    // Each insert takes at least its header: a count that cannot fit is
    // refused before anything is allocated for it.
    const uint64_t leastBytes = uint64_t{kInsertHeaderSize} * static_cast<uint32_t>(insertCount);
    if (!RangeFits(available, position, leastBytes)) {
        return false;
    }
    for (int32_t j = 0; j < insertCount; ++j) {
        // The check above covers the headers alone, and the data of earlier inserts uses up the
        // same room. With 8-byte headers and 20 bytes left, two inserts pass it, but 10 data bytes
        // in the first leave 2, too few for the second header.
        if (!RangeFits(available, position, kInsertHeaderSize)) {
            return false;
        }
        const uint32_t targetOffset = ReadU32(block + position);
        const uint32_t length = ReadU32(block + position + 4);
        position += kInsertHeaderSize;
        if (!RangeFits(available, position, length)) {
            return false;
        }
        if (length == 0) {
            parsed->emptyTargetReach = std::max(parsed->emptyTargetReach, targetOffset);
            continue;
        }
        auto insert = std::make_unique<InsertOperation>();
        insert->targetOffset = targetOffset;
        insert->length = length;
        // The buffer has one byte more than the insert, and it stays zero; `length` keeps the true
        // count, so 5 bytes of data give a buffer of 6.
        insert->bytes.assign(insert->length + size_t{1}, 0);
        std::memcpy(insert->bytes.data(), block + position, insert->length);
        position += insert->length;
        inserts.push_back(std::move(insert));
    }
    operations = std::move(parsed);
    return true;
}

// Both records then point to the same operations; nothing is copied until EditOperations is called
// on one of them.
void RevisionTableRecord::SharePatch(const RevisionTableRecord& parsed) {
    hasPatch = parsed.hasPatch;
    operations = parsed.operations;
}

// A record without operations answers with a static empty list, so callers can loop over the
// reference without asking first.
const std::vector<std::unique_ptr<CopyOperation>>& RevisionTableRecord::copies() const {
    static const std::vector<std::unique_ptr<CopyOperation>> none;
    return operations ? operations->copies : none;
}

const std::vector<std::unique_ptr<InsertOperation>>& RevisionTableRecord::inserts() const {
    static const std::vector<std::unique_ptr<InsertOperation>> none;
    return operations ? operations->inserts : none;
}

// Gives the record operations that it alone owns, so an edit cannot reach other records sharing
// the block. If two records share a set, the first edit of one sees a use count of 2 and copies;
// later edits of either work in place. A record without operations gets an empty set. Lists
// obtained earlier from copies() or inserts() may belong to the old set.
PatchOperations& RevisionTableRecord::EditOperations() {
    if (operations && operations.use_count() == 1) {
        return *operations;
    }
    auto own = std::make_shared<PatchOperations>();
    if (operations) {
        for (const auto& copy : operations->copies) {
            // The lists hold unique_ptr, which cannot be copied, so each operation is made anew.
            auto duplicate = std::make_unique<CopyOperation>();
            duplicate->sourceOffset = copy->sourceOffset;
            duplicate->length = copy->length;
            duplicate->targetOffset = copy->targetOffset;
            own->copies.push_back(std::move(duplicate));
        }
        for (const auto& insert : operations->inserts) {
            auto duplicate = std::make_unique<InsertOperation>();
            duplicate->targetOffset = insert->targetOffset;
            duplicate->length = insert->length;
            duplicate->bytes = insert->bytes;
            own->inserts.push_back(std::move(duplicate));
        }
        own->emptySourceReach = operations->emptySourceReach;
        own->emptyTargetReach = operations->emptyTargetReach;
    }
    operations = std::move(own);
    return *operations;
}

bool RevisionFile::ProbeHeader(const std::string& path, char* name, uint32_t& limit) {
    platform::FileFailure failure;
    return ProbeHeader(path, name, limit, failure) == ProbeResult::Ok;
}

// `name` must have room for kFontNameSize bytes and gets no terminator here. `name` and `limit`
// are written only on Ok, whereas fileLength is already set when the answer is NotRevisionFile.
ProbeResult RevisionFile::ProbeHeader(const std::string& path, char* name, uint32_t& limit,
                                      platform::FileFailure& failure) {
    uint8_t header[kRevisionHeaderSize] = {};
    uint64_t size = 0;
    const platform::FileStatus read =
        platform::Files().ReadFileStart(path, header, kLargestRevisionFile, size, failure);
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
    newFontLength = ReadU32(header + kNewFontLengthOffset);
    return ProbeResult::Ok;
}

bool RevisionFile::Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) {
        fault = RevisionFault::Unreadable;
        return false;
    }
    return ReadFromBytes(std::move(bytes));
}

// After a false return `tables` may still hold the records read up to the fault, so callers must
// go by the result and not by the list.
bool RevisionFile::ReadFromBytes(std::vector<uint8_t> bytes) {
    tables.clear();
    // Every size the file gives is checked before it is allocated; what
    // remains (the file's own copy, insert data) may still meet a lack of
    // memory, which refuses the file like any other fault.
    try {
        fault = ParseBytes(std::move(bytes));
    } catch (const std::bad_alloc&) {
        fault = RevisionFault::NoMemory;
    }
    return fault == RevisionFault::None;
}

RevisionFault RevisionFile::ParseBytes(std::vector<uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > otf::kLargestFile) {
        return RevisionFault::Unreadable;
    }
    fileLength = static_cast<int32_t>(bytes.size());
    fileBytes = std::move(bytes);
    fileBytes.push_back(0);  // the file followed by one zero byte
    // The size without the added zero byte, so that no range check below counts that byte as part
    // of the file.
    const size_t size = static_cast<size_t>(fileLength);
    if (size < kRevisionHeaderSize) {
        return RevisionFault::ShorterThanHeader;
    }

    const uint8_t* file = fileBytes.data();
    std::memcpy(magic, file, sizeof magic);
    std::memcpy(fontName, file + kNameOffset, sizeof fontName);
    versionLimit = ReadU32(file + kVersionLimitOffset);
    newFontLength = ReadU32(file + kNewFontLengthOffset);
    tableCount = file[kTableCountOffset];
    std::memcpy(reserved, file + kReservedOffset, sizeof reserved);
    if (std::memcmp(magic, kRevisionMagic, sizeof magic) != 0) {
        return RevisionFault::WrongMagic;
    }

    // The record that parsed each patch block, by the block's offset.
    std::map<uint32_t, const RevisionTableRecord*> parsedBlocks;
    // The count comes from one byte, so this reserves at most 255 entries whatever the file says.
    tables.reserve(tableCount);
    for (size_t i = 0; i < tableCount; ++i) {
        const size_t position = kRevisionHeaderSize + kRevisionRecordSize * i;
        if (!RangeFits(size, position, kRevisionRecordSize)) {
            return RevisionFault::RecordsPastEnd;
        }
        const uint8_t* p = file + position;
        auto record = std::make_unique<RevisionTableRecord>();
        // Tag at byte 0, directory slot at 4, offset rank at 5, then patch offset, new length and
        // new offset at 6, 10 and 14.
        record->Set(p, p[4], p[5], ReadU32(p + 6), ReadU32(p + 10), ReadU32(p + 14));
        // The record lives on the heap, so this reference and the pointers in parsedBlocks stay
        // valid while the list grows.
        RevisionTableRecord& added = *record;
        tables.push_back(std::move(record));
        if (added.patchOffset >= size) {
            return RevisionFault::PatchOffsetPastEnd;
        }
        // Offset 0 is where the header lies, so it serves to say that the table has no patch.
        if (added.patchOffset == 0) {
            continue;
        }
        // Parsing a shared block once keeps memory in step with the file: 200 records naming one
        // large block would otherwise allocate its inserts 200 times. Only equal offsets match; a
        // block starting inside another is parsed by itself.
        const auto earlier = parsedBlocks.find(added.patchOffset);
        if (earlier != parsedBlocks.end()) {
            added.SharePatch(*earlier->second);
            continue;
        }
        if (!added.ParsePatch(file + added.patchOffset, size - added.patchOffset)) {
            return RevisionFault::PatchPastEnd;
        }
        parsedBlocks.emplace(added.patchOffset, &added);
    }
    return LayoutFault();
}

RevisionFault RevisionFile::LayoutFault() const {
    // The revised font holds at least its offset table and directory.
    const uint64_t headerSize = kOffsetTableSize + uint64_t{kDirectoryEntrySize} * tableCount;
    uint64_t lastEnd = headerSize;
    for (const auto& record : tables) {
        // Added in 64 bits: offset 0xFFFFFFF0 with length 0x20 gives 0x100000010 and is refused,
        // where a 32-bit sum would wrap to 0x10 and pass.
        const uint64_t end = uint64_t{record->newOffset} + record->newLength;
        if (end > newFontLength) {
            return RevisionFault::TableOutsideFont;
        }
        lastEnd = std::max(lastEnd, end);
    }
    // Past the last table's padding only a short run of zeros may follow: a
    // longer one would ask for memory no table fills.
    if (newFontLength > (lastEnd + 3) / 4 * 4 + kLongestZeroTail) {
        return RevisionFault::TooMuchZeroTail;
    }
    return RevisionFault::None;
}

// Should two records carry the same slot, the first in file order is found; null means that no
// record names the slot.
const RevisionTableRecord* RevisionFile::FindBySlot(int slot) const {
    for (const auto& record : tables) {
        if (record->directorySlot == slot) {
            return record.get();
        }
    }
    return nullptr;
}

}  // namespace kanafix::revise
