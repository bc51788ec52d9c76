// Test-side builders for OpenType CFF fonts and revision files. They write
// every byte themselves (big-endian, checksums, padding) without the code
// under test, so tests can check that code against them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kanafix::testing {

using Bytes = std::vector<uint8_t>;

// ---- Big-endian helpers ------------------------------------------------
void PutU16(Bytes& out, uint16_t value);
void PutU32(Bytes& out, uint32_t value);
void SetU16(Bytes& out, size_t position, uint16_t value);
void SetU32(Bytes& out, size_t position, uint32_t value);
uint16_t GetU16(const Bytes& in, size_t position);
uint32_t GetU32(const Bytes& in, size_t position);
// Single-byte text and big-endian UTF-16 of an ASCII text.
Bytes Text(const std::string& text);
Bytes Utf16BE(const std::string& ascii);
// OpenType checksum of `length` bytes, as if zero-padded to a multiple of 4.
uint32_t Checksum(const uint8_t* data, size_t length);
// Word sum of a whole file with a final partial word padded with zeros.
uint32_t FileSum(const Bytes& file);

// ---- Tables --------------------------------------------------------------
struct NameEntry {
    uint16_t platformID = 1;
    uint16_t encodingID = 0;
    uint16_t languageID = 0;
    uint16_t nameID = 0;
    Bytes bytes;
};
// A format-0 name table holding the records in the given order.
Bytes MakeNameTable(const std::vector<NameEntry>& records);
// Four Macintosh records (name IDs 0 to 3), the fifth (1,0,0,4) holding
// `fifthText`, then the serial as (1,0,0,13) single-byte text and as
// (3,1,0x409,13) big-endian UTF-16.
std::vector<NameEntry> StandardNameRecords(const std::string& fifthText, const std::string& serial);
// A 54-byte head table with the given fontRevision and checkSumAdjustment 0.
Bytes MakeHeadTable(uint32_t fontRevision);

// ---- Fonts ---------------------------------------------------------------
struct Table {
    std::string tag;  // exactly 4 characters
    Bytes bytes;
};

struct FontSpec {
    uint32_t sfntVersion = 0x4F54544F;  // 'OTTO'
    std::vector<Table> tables;           // directory order
    std::vector<size_t> fileOrder;       // order of the table data in the file; empty = directory order
    bool padLastTable = true;            // false: the file ends right after the last table's bytes
};

// Lays out the offset table, the directory (with correct checksums) and the
// tables at 4-aligned offsets with zero padding, and sets checkSumAdjustment
// when there is a head table.
Bytes BuildFont(const FontSpec& spec);

struct SampleFontOptions {
    uint32_t fontRevision = 0x00010000;
    std::string fifthText = "Torivane";
    std::string serial = "SN-00001";
    // Directory order; each tag gets a small table of its own content
    // (head and name are real ones).
    std::vector<std::string> tags = {"CFF ", "OS/2", "cmap", "head", "hhea",
                                     "hmtx", "maxp", "name", "post"};
    uint8_t contentSeed = 1;  // varies the filler tables' bytes
};
FontSpec SampleFontSpec(const SampleFontOptions& options = {});
Bytes SampleFont(const SampleFontOptions& options = {});

// ---- Reading built fonts back -----------------------------------------
struct DirectoryEntry {
    std::string tag;
    uint32_t checkSum = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
};
std::vector<DirectoryEntry> ReadDirectory(const Bytes& font);
// The bytes of the first table with that tag; empty when absent.
Bytes TableBytes(const Bytes& font, const std::string& tag);
// The string of the first name record with these IDs; nullopt when absent.
std::optional<Bytes> NameString(const Bytes& font, uint16_t platformID, uint16_t encodingID,
                                uint16_t languageID, uint16_t nameID);

// ---- Revision files ------------------------------------------------------
struct CopyOp {
    uint32_t sourceOffset = 0;
    uint32_t length = 0;
    uint32_t targetOffset = 0;
};
struct InsertOp {
    uint32_t targetOffset = 0;
    Bytes data;
};
struct RevisionRecord {
    std::string tag;
    uint8_t directorySlot = 0;
    uint8_t offsetRank = 0;
    uint32_t newLength = 0;
    uint32_t newOffset = 0;
    bool hasPatch = false;
    std::vector<CopyOp> copies;
    std::vector<InsertOp> inserts;
    std::optional<uint32_t> patchOffset;     // overrides the offset the builder computes
    std::optional<int32_t> copyCount;        // overrides the stored copy count
    std::optional<int32_t> insertCount;      // overrides the stored insert count
};
struct RevisionSpec {
    std::string magic = "KRVX";
    std::string fontName = "Torivane";        // up to 32 bytes, zero-padded
    uint32_t versionLimit = 0x00010000;
    uint32_t newFontLength = 0;
    std::optional<uint8_t> tableCount;        // default: number of records
    std::vector<RevisionRecord> records;
};
// Header, records, then the patch blocks in record order.
Bytes BuildRevisionFile(const RevisionSpec& spec);

// A revision turning `oldFont` into `newFont`: one record per table of
// newFont (its directory slot, its rank by offset, its offset and length);
// a table whose bytes and padded extent equal the old one's has no patch,
// every other one is a single whole-table insert.
RevisionSpec RevisionBetween(const Bytes& oldFont, const Bytes& newFont,
                             const std::string& fontName = "Torivane",
                             uint32_t versionLimit = 0x00010000);

}  // namespace kanafix::testing
