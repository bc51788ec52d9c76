// A parsed revision file: header, one record per table of the revised font,
// and each changed table's copy and insert operations.
//
// Layout (big-endian): "KRVX", 32-byte font name, version limit, new font
// length, table count (1 byte), 8 reserved bytes = 53-byte header; then
// 18-byte table records (tag, directory slot, offset rank, patch offset, new
// length, new offset); patch blocks hold a signed copy count, 12-byte copy
// operations, a signed insert count and insert operations (target offset,
// length, data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "otf/byte_order.h"
#include "otf/font_element.h"
#include "otf/limits.h"
#include "platform/platform.h"

namespace kanafix::revise {

constexpr char kRevisionMagic[] = "KRVX";
constexpr size_t kRevisionHeaderSize = 53;
constexpr size_t kRevisionRecordSize = 18;
constexpr size_t kFontNameSize = 32;
using otf::kLargestRevisionFile;

// What the header probe made of a file.
enum class ProbeResult {
    Ok,
    NotRevisionFile,  // shorter than the header, or not starting with the magic
    TooLarge,         // larger than kLargestRevisionFile
    Unreadable,       // it could not be opened or read
};
constexpr size_t kCopyOperationSize = 12;
constexpr size_t kInsertHeaderSize = 8;

using otf::kLongestZeroTail;

// Why a revision file was refused, alone or against the installed font it
// is applied to. Tools print it (see tool/report/revision_fault_text.h).
enum class RevisionFault {
    None,
    Unreadable,            // the file cannot be opened or read, or is empty
    ShorterThanHeader,
    WrongMagic,
    RecordsPastEnd,        // the table records run past the end of the file
    PatchOffsetPastEnd,    // a patch offset at or past the end of the file
    PatchPastEnd,          // a patch block's counts, operations or data run past the end
    TableOutsideFont,      // a table reaches past newFontLength
    TableOffBoundary,      // a table does not start on a 4-byte boundary
    TablesOverlap,         // a table lies over the directory or another table
    TooMuchZeroTail,       // more than kLongestZeroTail bytes after the last table
    NoMemory,
    // Against the installed font:
    TableCountDiffers,     // not one record per installed table
    FontTooShort,          // newFontLength cannot hold the offset table and directory
    FontTooLarge,          // larger than the installed font, the file and kLongestZeroTail
    SlotMissing,           // no record carries one of the directory slots
    TagNotInstalled,       // a record names a table the installed font lacks
    TableNamedTwice,       // two records name one installed table
    OperationOutsideTable, // a copy or insert reaches outside its source or target
    // The installed font itself, read whole, cannot take the revision:
    FontNotUsable,         // not a CFF OpenType font, a directory past its end, or a table outside the known tags
    NoSerialStrings,       // its name table lacks the pair of record 13 (serial) strings
    // Against the host folder's signed manifest:
    NotAsSigned,           // the revision file is not the one the manifest lists
    ResultNotAsSigned,     // a table of the revised font is not the one the manifest pins
};

// The largest revised font a revision file may make from an installed
// font: every table byte is an installed byte or a byte of the revision
// file, so anything beyond that (and the allowed zero tail) is zero fill.
constexpr uint64_t LargestRevisedFont(uint64_t installedSize, uint64_t revisionFileSize) {
    return installedSize + revisionFileSize + kLongestZeroTail;
}

class CopyOperation : public otf::FontElement {
public:
    CopyOperation() { kind = otf::kKindCopyOperation; }
    uint32_t sourceOffset = 0;
    uint32_t length = 0;
    uint32_t targetOffset = 0;
};

class InsertOperation : public otf::FontElement {
public:
    InsertOperation() { kind = otf::kKindInsertOperation; }
    uint32_t targetOffset = 0;
    uint32_t length = 0;
    std::vector<uint8_t> bytes;  // the data followed by one zero byte
};

// The operations of one patch block. Records that name the same block
// share one parse of it.
// Operations of length 0 write nothing and are not kept; the furthest
// offsets they name are, so that the range rules hold for them too.
struct PatchOperations {
    std::vector<std::unique_ptr<CopyOperation>> copies;
    std::vector<std::unique_ptr<InsertOperation>> inserts;
    uint32_t emptySourceReach = 0;  // the largest source offset of an empty copy
    uint32_t emptyTargetReach = 0;  // the largest target offset of an empty operation
};

class RevisionTableRecord : public otf::FontElement {
public:
    RevisionTableRecord() { kind = otf::kKindRevisionTableRecord; }

    char tagText[otf::kTagTextSize] = {};
    // The patch block's operations; null when the record has none.
    std::shared_ptr<PatchOperations> operations;
    int32_t hasPatch = 0;
    uint8_t tag[4] = {};
    uint8_t directorySlot = 0;
    uint8_t offsetRank = 0;
    uint32_t patchOffset = 0;
    uint32_t newLength = 0;
    uint32_t newOffset = 0;

    void Set(const uint8_t* tag, uint8_t slot, uint8_t rank, uint32_t patch, uint32_t length,
             uint32_t offset);
    // Reads the patch block that starts at `block` (the bytes to the end of
    // the file). False when a count, an operation or insert data runs past it.
    bool ParsePatch(const uint8_t* block, size_t available);
    // Takes the operations another record parsed from the same block.
    void SharePatch(const RevisionTableRecord& parsed);

    // In file order, those of length 0 left out; empty without a patch block.
    const std::vector<std::unique_ptr<CopyOperation>>& copies() const;
    const std::vector<std::unique_ptr<InsertOperation>>& inserts() const;
    // The operations for a record built in memory (tools, tests), made on
    // first use; a block shared with another record is copied first.
    PatchOperations& EditOperations();
};

class RevisionFile : public otf::FontElement {
public:
    RevisionFile() { kind = otf::kKindRevisionFile; }

    std::vector<std::unique_ptr<RevisionTableRecord>> tables;
    uint8_t magic[4] = {};
    uint8_t fontName[kFontNameSize] = {};
    uint32_t versionLimit = 0;
    uint32_t newFontLength = 0;
    uint8_t tableCount = 0;
    uint8_t reserved[8] = {};
    int32_t fileLength = 0;
    std::vector<uint8_t> fileBytes;  // the whole file plus one zero byte, while held
    // Why the last Read or ReadFromBytes refused the file.
    RevisionFault fault = RevisionFault::None;

    // Reads the header of the file at `path`. On success `name` (at least 33
    // bytes, zero-filled by the caller) holds the 32 name bytes and `limit`
    // the version limit. False for a file that cannot be read, is shorter
    // than the header or does not start with "KRVX"; neither output is used.
    bool ProbeHeader(const std::string& path, char* name, uint32_t& limit);
    // The same, reading only the header, and telling why a file was refused
    // (`failure` for TooLarge and Unreadable); on success `newFontLength`
    // holds the header's.
    ProbeResult ProbeHeader(const std::string& path, char* name, uint32_t& limit,
                            platform::FileFailure& failure);

    // Reads the whole file at `path`. False when it cannot be read or is
    // inconsistent (see ReadFromBytes).
    bool Read(const std::string& path);
    // Parses a revision file held in memory (used by Read and by tools that
    // check a revision before writing it). False, with `fault` saying why,
    // for a file shorter than the header or not starting with "KRVX", a
    // table record or patch block running past the end, a patch offset at
    // or past the end, a layout no sound font has (see LayoutFault), or a
    // lack of memory. A patch block named by several records is parsed once.
    bool ReadFromBytes(std::vector<uint8_t> bytes);

    // The first record, in file order, carrying directory slot `slot`.
    const RevisionTableRecord* FindBySlot(int slot) const;

private:
    RevisionFault ParseBytes(std::vector<uint8_t> bytes);
    // The layout the records give on their own, checked before any table
    // is made: every table lies inside the revised font, and at most
    // kLongestZeroTail bytes follow the last table's padded end. Boundaries
    // and overlaps depend on the installed lengths of carried tables and
    // are checked against the installed font (revise_core.h).
    RevisionFault LayoutFault() const;
};

}  // namespace kanafix::revise
