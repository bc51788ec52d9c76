/*
 * Builds revision files from in-memory specs and checks what RevisionFile makes of them, both well
 * formed and damaged. A spec goes through BuildRevisionFile to bytes, which reach the parser from
 * a temporary file (ProbeHeader, Read) or straight from memory (ReadFromBytes). The layout behind
 * the expected offsets is a 53-byte header, then 18-byte table records, then patch blocks holding
 * copies before inserts. Refusal tests start from a valid spec or byte string and change one
 * thing, so a layout change means recomputing these offsets throughout.
 */
#include "revise/revision_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/font_builder.h"
#include "support/temp_dir.h"

namespace kanafix::revise {
namespace {

using testing::Bytes;
using testing::BuildRevisionFile;
using testing::RevisionRecord;
using testing::RevisionSpec;

// A revision with one unchanged table and one patched table (two copies,
// inserts of 3 and 5 bytes).
RevisionSpec TwoTableSpec() {
    RevisionSpec spec;
    spec.fontName = "Torivane Std";
    spec.versionLimit = 0x00028000;
    spec.newFontLength = 556;  // the end of the CFF table
    RevisionRecord head;
    head.tag = "head";
    // Record order and slot order differ on purpose: "head" is record 0 with slot 1, "CFF " is
    // record 1 with slot 0. A lookup that used the slot as an index into the tables would return
    // the wrong record.
    head.directorySlot = 1;
    head.offsetRank = 0;
    head.newLength = 54;
    // "head" ends at 200 + 54 = 254, which rounds up to 256 on a 4-byte boundary, where "CFF "
    // starts.
    head.newOffset = 200;
    RevisionRecord cff;
    cff.tag = "CFF ";
    cff.directorySlot = 0;
    cff.offsetRank = 1;
    cff.newLength = 300;
    cff.newOffset = 256;
    cff.hasPatch = true;
    // The fields are source offset, length and target offset, so the second copy takes 50 bytes
    // from 100 and puts them at 40.
    cff.copies = {{0, 10, 20}, {100, 50, 40}};
    cff.inserts = {{0, {1, 2, 3}}, {250, {4, 5, 6, 7, 8}}};
    spec.records = {head, cff};
    return spec;
}

// Leaves the new offset, rank and operations at their defaults, so tests that check table
// placement must set newOffset themselves. With the default length of 0 the record claims no bytes
// in the new font.
RevisionRecord Record(const std::string& tag, uint8_t slot = 0, bool hasPatch = false,
                      uint32_t newLength = 0) {
    RevisionRecord record;
    record.tag = tag;
    record.directorySlot = slot;
    record.hasPatch = hasPatch;
    record.newLength = newLength;
    return record;
}

bool ReadBytes(RevisionFile& file, const Bytes& bytes) {
    return file.ReadFromBytes(bytes);
}

TEST(RevisionProbeTest, ReadsNameAndLimitFromTheHeader) {
    testing::TempDir dir;
    RevisionSpec spec = TwoTableSpec();
    const std::string path = dir.Write("N-QRZ-1.krv", BuildRevisionFile(spec));
    RevisionFile file;
    EXPECT_EQ(file.kind, otf::kKindRevisionFile);
    // One byte more than the 32-byte name field, so there is room for a terminating zero after the
    // longest name.
    char name[33] = {};
    uint32_t limit = 0;
    ASSERT_TRUE(file.ProbeHeader(path, name, limit));
    EXPECT_STREQ(name, "Torivane Std");
    EXPECT_EQ(limit, 0x00028000u);  // 2.5 in 16.16, as stored 00 02 80 00
    // The length of the file is the one thing the probe does store on the object; the table list
    // and the limit stay as constructed.
    EXPECT_EQ(file.fileLength, static_cast<int32_t>(BuildRevisionFile(spec).size()));
    EXPECT_EQ(file.tables.size(), 0u);
    EXPECT_EQ(file.versionLimit, 0u);  // the probe fills only its outputs
}

TEST(RevisionProbeTest, NameOfExactly32BytesIsCopiedWhole) {
    testing::TempDir dir;
    RevisionSpec spec;
    // A 32-byte name fills its field and leaves no zero in the file to end it, so reading the
    // result as a string depends on name[32] being zero.
    spec.fontName = std::string(32, 'N');
    const std::string path = dir.Write("full-name", BuildRevisionFile(spec));
    RevisionFile file;
    char name[33] = {};
    uint32_t limit = 0;
    ASSERT_TRUE(file.ProbeHeader(path, name, limit));
    EXPECT_EQ(std::string(name), std::string(32, 'N'));
}

TEST(RevisionProbeTest, RefusesWhatIsNotARevisionFile) {
    testing::TempDir dir;
    const Bytes good = BuildRevisionFile(TwoTableSpec());
    RevisionSpec wrongMagic = TwoTableSpec();
    wrongMagic.magic = "KRVx";
    struct Case {
        const char* what;
        std::string path;
    };
    // The wrong-magic file has its full length, so only the magic can give it away. The two cut
    // files start with the right magic, so only their length can.
    const Case cases[] = {
        {"wrong magic", dir.Write("magic", BuildRevisionFile(wrongMagic))},
        {"52 bytes, one short of the header", dir.Write("short", Bytes(good.begin(), good.begin() + 52))},
        {"magic only", dir.Write("four", Bytes(good.begin(), good.begin() + 4))},
        {"empty file", dir.Write("empty", Bytes{})},
        {"missing file", dir.Join("absent")},
        {"a folder", dir.MakeFolder("folder")},
    };
    for (const Case& c : cases) {
        RevisionFile file;
        char name[33];
        // The '#' bytes and the 77 are markers: a failed probe must leave both outputs as the
        // caller set them, and any write before the last check would show here.
        std::memset(name, '#', sizeof name);
        uint32_t limit = 77;
        EXPECT_FALSE(file.ProbeHeader(c.path, name, limit)) << c.what;
        EXPECT_EQ(name[0], '#') << c.what;
        EXPECT_EQ(limit, 77u) << c.what;
    }
    // Exactly the header is enough for the probe.
    RevisionFile file;
    char name[33] = {};
    uint32_t limit = 0;
    // These 53 bytes still declare two tables whose records are absent. The probe accepts them
    // because it does not look past the header, whereas Read needs the records too.
    EXPECT_TRUE(file.ProbeHeader(dir.Write("header", Bytes(good.begin(), good.begin() + 53)), name, limit));
}

TEST(RevisionReadTest, ReadsHeaderRecordsAndOperations) {
    testing::TempDir dir;
    const Bytes bytes = BuildRevisionFile(TwoTableSpec());
    RevisionFile file;
    ASSERT_TRUE(file.Read(dir.Write("N-QRZ-1", bytes)));
    EXPECT_EQ(std::memcmp(file.magic, "KRVX", 4), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.fontName), 12), "Torivane Std");
    EXPECT_EQ(file.fontName[12], 0);
    EXPECT_EQ(file.versionLimit, 0x00028000u);
    EXPECT_EQ(file.newFontLength, 556u);
    EXPECT_EQ(file.tableCount, 2);
    EXPECT_EQ(file.fileLength, static_cast<int32_t>(bytes.size()));
    // The buffer carries one zero byte beyond the file's contents, which fileLength does not
    // count. A bound taken from fileBytes.size() would therefore be one byte too generous.
    ASSERT_EQ(file.fileBytes.size(), bytes.size() + 1);
    EXPECT_EQ(Bytes(file.fileBytes.begin(), file.fileBytes.end() - 1), bytes);
    EXPECT_EQ(file.fileBytes.back(), 0);

    ASSERT_EQ(file.tables.size(), 2u);
    // Tables are kept in the order of their records in the file, not by slot.
    const RevisionTableRecord& head = *file.tables[0];
    EXPECT_EQ(head.kind, otf::kKindRevisionTableRecord);
    EXPECT_STREQ(head.tagText, "head");
    EXPECT_EQ(std::memcmp(head.tag, "head", 4), 0);
    EXPECT_EQ(head.directorySlot, 1);
    EXPECT_EQ(head.offsetRank, 0);
    // An offset of 0 marks a table without a patch. It cannot be a real block position, since the
    // magic sits there.
    EXPECT_EQ(head.patchOffset, 0u);
    EXPECT_EQ(head.newLength, 54u);
    EXPECT_EQ(head.newOffset, 200u);
    EXPECT_EQ(head.hasPatch, 0);
    EXPECT_TRUE(head.copies().empty());
    EXPECT_TRUE(head.inserts().empty());

    const RevisionTableRecord& cff = *file.tables[1];
    EXPECT_STREQ(cff.tagText, "CFF ");
    // The records end at 53 + 36 = 89, and the only patch block starts right there.
    EXPECT_EQ(cff.patchOffset, 53u + 2 * 18);
    EXPECT_EQ(cff.hasPatch, 1);
    ASSERT_EQ(cff.copies().size(), 2u);
    EXPECT_EQ(cff.copies()[1]->kind, otf::kKindCopyOperation);
    EXPECT_EQ(cff.copies()[1]->sourceOffset, 100u);
    EXPECT_EQ(cff.copies()[1]->length, 50u);
    EXPECT_EQ(cff.copies()[1]->targetOffset, 40u);
    ASSERT_EQ(cff.inserts().size(), 2u);
    EXPECT_EQ(cff.inserts()[0]->kind, otf::kKindInsertOperation);
    EXPECT_EQ(cff.inserts()[0]->targetOffset, 0u);
    EXPECT_EQ(cff.inserts()[0]->length, 3u);
    // The stored bytes have a zero appended that length leaves out: length 3, but four elements.
    EXPECT_EQ(cff.inserts()[0]->bytes, (Bytes{1, 2, 3, 0}));
    // The second insert's header follows the first's 3 data bytes directly.
    EXPECT_EQ(cff.inserts()[1]->targetOffset, 250u);
    EXPECT_EQ(cff.inserts()[1]->length, 5u);
    EXPECT_EQ(cff.inserts()[1]->bytes, (Bytes{4, 5, 6, 7, 8, 0}));

    EXPECT_EQ(file.FindBySlot(0), &cff);
    EXPECT_EQ(file.FindBySlot(1), &head);
    EXPECT_EQ(file.FindBySlot(2), nullptr);
}

TEST(RevisionReadTest, FindBySlotGivesTheFirstOfTwoRecordsWithTheSameSlot) {
    RevisionSpec spec;
    // Read accepts two records with one slot and keeps both; only the lookup has to choose, and
    // file order decides.
    spec.records = {Record("OS/2", 3), Record("cmap", 3)};
    RevisionFile file;
    ASSERT_TRUE(ReadBytes(file, BuildRevisionFile(spec)));
    ASSERT_NE(file.FindBySlot(3), nullptr);
    EXPECT_STREQ(file.FindBySlot(3)->tagText, "OS/2");
}

TEST(RevisionReadTest, CountsAtOrBelowZeroMeanNoOperations) {
    struct Case {
        const char* what;
        int32_t copyCount;
        int32_t insertCount;
        bool hasCopyBytes;  // the copy operation is still written into the file
    };
    // 0x80000001 is -2147483647 as a signed count. Read as unsigned it would ask for over two
    // billion copies and the file would be refused, so the sign matters.
    const Case cases[] = {
        {"both zero", 0, 0, false},
        {"copy count with its top bit set", static_cast<int32_t>(0x80000001u), 0, false},
        {"negative insert count", 0, -5, false},
    };
    for (const Case& c : cases) {
        RevisionSpec spec;
        spec.newFontLength = 28;  // the offset table and one directory entry
        RevisionRecord record = Record("CFF ", 0, true, 8);
        record.copyCount = c.copyCount;
        record.insertCount = c.insertCount;
        spec.records = {record};
        RevisionFile file;
        ASSERT_TRUE(ReadBytes(file, BuildRevisionFile(spec))) << c.what;
        ASSERT_EQ(file.tables.size(), 1u) << c.what;
        // Having a patch depends on the record pointing at a block, not on the block holding any
        // operations.
        EXPECT_EQ(file.tables[0]->hasPatch, 1) << c.what;
        EXPECT_TRUE(file.tables[0]->copies().empty()) << c.what;
        EXPECT_TRUE(file.tables[0]->inserts().empty()) << c.what;
    }

    // With no copies, the insert count is read at block offset 4.
    RevisionSpec spec;
    spec.newFontLength = 28;
    RevisionRecord record = Record("CFF ", 0, true, 8);
    // The block becomes the count -1, an insert count of 1, an 8-byte insert header and 2 data
    // bytes. No copy bytes are skipped for the negative count.
    record.copyCount = -1;
    record.inserts = {{2, {9, 9}}};
    spec.records = {record};
    RevisionFile file;
    ASSERT_TRUE(ReadBytes(file, BuildRevisionFile(spec)));
    ASSERT_EQ(file.tables[0]->inserts().size(), 1u);
    EXPECT_EQ(file.tables[0]->inserts()[0]->bytes, (Bytes{9, 9, 0}));
}

TEST(RevisionReadTest, NoTablesIsAValidFile) {
    RevisionSpec spec;
    RevisionFile file;
    // Success does not promise a first table, so callers have to check before using tables[0].
    ASSERT_TRUE(ReadBytes(file, BuildRevisionFile(spec)));
    EXPECT_EQ(file.tableCount, 0);
    EXPECT_TRUE(file.tables.empty());
}

TEST(RevisionReadTest, PatchOffsetAtTheEndOfTheFileFailsKeepingTheRecordsRead) {
    RevisionSpec spec;
    spec.records = {Record("head"), Record("name", 1, true), Record("post", 2)};
    const size_t length = BuildRevisionFile(spec).size();
    // The length of a first build is the first offset outside the file, one past its last byte, so
    // the bounds check has to refuse equality as well.
    spec.records[1].patchOffset = static_cast<uint32_t>(length);
    RevisionFile file;
    EXPECT_FALSE(ReadBytes(file, BuildRevisionFile(spec)));
    // The record with the bad offset is already in the list when reading stops, and "post" is
    // never reached. After a failure the object can hold partial data, so the return value must be
    // checked first.
    ASSERT_EQ(file.tables.size(), 2u);
    EXPECT_STREQ(file.tables[1]->tagText, "name");
}

// Every way a file can be too short for what it declares: Read refuses it.
TEST(RevisionReadTest, FilesShorterThanWhatTheyDeclareAreRefused) {
    RevisionSpec patched;
    patched.newFontLength = 64;
    RevisionRecord record = Record("CFF ", 0, true, 64);
    record.copies = {{0, 4, 0}};
    record.inserts = {{8, {1, 2, 3, 4, 5, 6}}};
    patched.records = {record};
    const Bytes good = BuildRevisionFile(patched);
    // The block starts at 71, and its 34 bytes bring the whole file to 105.
    const size_t block = 53 + 18;  // the patch block follows the only record
    // Block: copy count (4), one copy (12), insert count (4), insert header (8), 6 data bytes.
    ASSERT_EQ(good.size(), block + 4 + 12 + 4 + 8 + 6);

    const auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + static_cast<long>(size)); };
    // Edits the one record and rebuilds, so the rest of the file stays consistent and only the
    // changed field can cause the refusal.
    const auto withRecord = [&](auto change) {
        RevisionSpec spec = patched;
        change(spec.records[0]);
        return BuildRevisionFile(spec);
    };
    RevisionSpec moreTables = patched;
    // Three records would end at 53 + 54 = 107, beyond the 105 bytes present. The second would
    // still fit, over the bytes of the patch block, so the refusal depends on counting all three.
    moreTables.tableCount = 3;

    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each cut stops one byte short of the part it names: cut(block + 4 + 11) keeps 86 bytes,
    // leaving 11 of a copy's 12. The moved patch offset, 102, is inside the file but has only 3
    // bytes left for a 4-byte count. The counts of 0x7FFFFFFF overflow 32 bits when multiplied by
    // the 12 or 8 bytes of an entry, so a size check needs wider arithmetic or a division.
    const Case cases[] = {
        {"empty", {}},
        {"shorter than the header", Bytes(good.begin(), good.begin() + 52)},
        {"a table record runs past the end", cut(53 + 17)},
        {"more table records than the file holds", BuildRevisionFile(moreTables)},
        {"the copy count runs past the end",
         withRecord([&](RevisionRecord& r) { r.patchOffset = static_cast<uint32_t>(good.size() - 3); })},
        {"a copy operation runs past the end", cut(block + 4 + 11)},
        {"the insert count runs past the end", cut(block + 4 + 12 + 3)},
        {"an insert header runs past the end", cut(block + 4 + 12 + 4 + 7)},
        {"insert data runs past the end", cut(good.size() - 1)},
        {"a copy count far beyond the file", withRecord([](RevisionRecord& r) { r.copyCount = 0x7FFFFFFF; })},
        {"an insert count far beyond the file", withRecord([](RevisionRecord& r) { r.insertCount = 0x7FFFFFFF; })},
        {"a second insert the file does not hold", withRecord([](RevisionRecord& r) { r.insertCount = 2; })},
    };
    for (const Case& c : cases) {
        RevisionFile file;
        EXPECT_FALSE(ReadBytes(file, c.bytes)) << c.what;
    }
    RevisionFile file;
    // The unchanged bytes are accepted, which ties each refusal above to its own change.
    EXPECT_TRUE(ReadBytes(file, good));
}

TEST(RevisionReadTest, InsertLengthNear4GiBIsRefusedWithoutAllocating) {
    RevisionSpec spec;
    RevisionRecord record = Record("CFF ", 0, true, 8);
    record.inserts = {{0, {1, 2, 3, 4}}};
    spec.records = {record};
    Bytes bytes = BuildRevisionFile(spec);
    // An insert header is the target offset followed by the length. With 4 data bytes ending the
    // file, the length field begins 8 bytes from the end.
    testing::SetU32(bytes, bytes.size() - 8, 0xFFFFFFFF);  // the insert's length
    RevisionFile file;
    EXPECT_FALSE(ReadBytes(file, bytes));
}

// Every table lies inside the revised font, and at most 64 KiB of zeros
// follow the last table's padded end; anything else is refused before any
// table is made, so a file cannot ask for memory its tables never fill.
TEST(RevisionReadTest, TablesLieInsideTheNewFontWithAtMost64KiBOfZerosAfter) {
    const auto spec = [](uint32_t fontLength, uint32_t offset, uint32_t length) {
        RevisionSpec s;
        s.newFontLength = fontLength;
        RevisionRecord head = Record("head", 0, false, 54);
        // "head" covers 100 to 154, inside every font length used below, so the outcome depends on
        // "CFF " alone.
        head.newOffset = 100;
        RevisionRecord cff = Record("CFF ", 1, true, length);
        cff.newOffset = offset;
        s.records = {head, cff};
        return s;
    };
    constexpr uint32_t kTail = 64 * 1024;
    struct Case {
        const char* what;
        RevisionSpec spec;
        RevisionFault fault;
    };
    // "CFF " ends at 200 + 61 = 261, padded to 264, so the longest accepted font is 264 + 65536 =
    // 65800 bytes. A font of 261 shows that the last padding may be missing. In the wrapping case
    // 0xFFFFFFF0 + 0x20 is 16 in 32 bits, which would seem to fit in 264, so the end must be
    // computed in a wider type.
    const Case cases[] = {
        {"ends with its last table", spec(261, 200, 61), RevisionFault::None},
        {"ends with the last table's padding", spec(264, 200, 61), RevisionFault::None},
        {"a few zeros after the padding", spec(265, 200, 61), RevisionFault::None},
        {"64 KiB of zeros after the padding", spec(264 + kTail, 200, 61), RevisionFault::None},
        {"one byte more", spec(264 + kTail + 1, 200, 61), RevisionFault::TooMuchZeroTail},
        {"a 1 GiB font of zeros after small tables", spec(1u << 30, 200, 61), RevisionFault::TooMuchZeroTail},
        {"a table one byte past the end", spec(260, 200, 61), RevisionFault::TableOutsideFont},
        {"a table of 1.9 GB in a small font", spec(264, 200, 0x71C71C71), RevisionFault::TableOutsideFont},
        {"offset and length wrapping past 2^32", spec(264, 0xFFFFFFF0, 0x20), RevisionFault::TableOutsideFont},
    };
    for (const Case& c : cases) {
        RevisionFile file;
        EXPECT_EQ(ReadBytes(file, BuildRevisionFile(c.spec)), c.fault == RevisionFault::None) << c.what;
        EXPECT_EQ(file.fault, c.fault) << c.what;
    }

    // Empty tables: the offset table and two directory entries (44 bytes)
    // are where the zero tail starts.
    RevisionSpec empty;
    empty.records = {Record("head", 0), Record("name", 1)};
    // The start of the tail is 12 + 2 * 16 = 44, making 65580 the last accepted length. A length
    // of 0 is accepted too, so subtracting 44 from it unsigned, which gives a huge tail, would be
    // wrong.
    for (const uint32_t length : {0u, 44u, 45u, 44u + kTail, 44u + kTail + 1}) {
        empty.newFontLength = length;
        RevisionFile file;
        EXPECT_EQ(ReadBytes(file, BuildRevisionFile(empty)), length <= 44 + kTail) << length;
    }
}

// Records naming one patch block share a single parse of it, so a file
// cannot multiply its operations by its record count.
TEST(RevisionReadTest, APatchBlockSharedByRecordsIsParsedOnce) {
    RevisionSpec spec = TwoTableSpec();
    spec.records[1].inserts = {{0, {1, 2, 3}}};
    spec.records[1].copies.clear();
    // Counts three records because "name" is added below, which puts the block at 107.
    const uint32_t block = 53 + 18 * 3;  // the first patch block follows the records
    RevisionRecord name = Record("name", 2, false, 300);  // no block of its own
    name.newOffset = 556;
    // Points "name" at the block of "CFF " by hand. The nonzero offset alone makes the record
    // count as patched, although it was built with hasPatch false.
    name.patchOffset = block;
    spec.records.push_back(name);
    spec.newFontLength = 856;
    RevisionFile file;
    ASSERT_TRUE(ReadBytes(file, BuildRevisionFile(spec)));
    const RevisionTableRecord& cff = *file.tables[1];
    const RevisionTableRecord& shared = *file.tables[2];
    ASSERT_EQ(cff.patchOffset, block);
    EXPECT_EQ(shared.hasPatch, 1);
    EXPECT_EQ(shared.operations, cff.operations);
    ASSERT_EQ(shared.inserts().size(), 1u);
    EXPECT_EQ(shared.inserts()[0]->bytes, (Bytes{1, 2, 3, 0}));

    // Editing one record's operations leaves the other's as read.
    file.tables[2]->EditOperations().inserts.clear();
    // shared refers to the very record just edited, so it sees the empty list. The other record
    // keeps its insert only because EditOperations separates the edited record's operations from
    // the shared ones.
    EXPECT_TRUE(shared.inserts().empty());
    EXPECT_EQ(cff.inserts().size(), 1u);
}

// The reasons a file is refused for, as probe and apply show them.
TEST(RevisionReadTest, EachRefusalNamesItsReason) {
    RevisionSpec tooMany;
    tooMany.records = {Record("head", 0), Record("name", 1)};
    tooMany.tableCount = 3;
    RevisionSpec patchAtEnd = TwoTableSpec();
    patchAtEnd.records[1].patchOffset = 100000;
    RevisionSpec wrongMagic = TwoTableSpec();
    wrongMagic.magic = "KRVx";
    Bytes cutPatch = BuildRevisionFile(TwoTableSpec());
    // Drops the last data byte of the second insert, so the header, the records and the patch
    // offset all pass and only the patch contents fall short.
    cutPatch.pop_back();
    struct Case {
        const char* what;
        Bytes bytes;
        RevisionFault fault;
    };
    // The order of the checks shows here: 52 bytes of 'K' lack the magic too, yet the reported
    // reason is the length. An empty input has its own reason, Unreadable, and is not reported as
    // a short header.
    const Case cases[] = {
        {"empty", {}, RevisionFault::Unreadable},
        {"short", Bytes(52, 'K'), RevisionFault::ShorterThanHeader},
        {"wrong magic", BuildRevisionFile(wrongMagic), RevisionFault::WrongMagic},
        {"records past the end", BuildRevisionFile(tooMany), RevisionFault::RecordsPastEnd},
        {"patch offset past the end", BuildRevisionFile(patchAtEnd), RevisionFault::PatchOffsetPastEnd},
        {"patch data past the end", cutPatch, RevisionFault::PatchPastEnd},
    };
    for (const Case& c : cases) {
        RevisionFile file;
        EXPECT_FALSE(ReadBytes(file, c.bytes)) << c.what;
        EXPECT_EQ(file.fault, c.fault) << c.what;
    }
    RevisionFile good;
    EXPECT_TRUE(ReadBytes(good, BuildRevisionFile(TwoTableSpec())));
    EXPECT_EQ(good.fault, RevisionFault::None);
}

TEST(RevisionReadTest, ReadRefusesAFileWithoutTheMagic) {
    testing::TempDir dir;
    RevisionSpec spec = TwoTableSpec();
    RevisionFile good;
    // The same spec with its proper magic is accepted, so the magic alone explains the two
    // refusals, one from memory and one through a file on disk.
    ASSERT_TRUE(ReadBytes(good, BuildRevisionFile(spec)));
    spec.magic = "KRVx";
    RevisionFile file;
    EXPECT_FALSE(ReadBytes(file, BuildRevisionFile(spec)));
    RevisionFile fromDisk;
    EXPECT_FALSE(fromDisk.Read(dir.Write("N-QRZ-magic", BuildRevisionFile(spec))));
}

TEST(RevisionReadTest, ReadFailsForFilesItCannotRead) {
    testing::TempDir dir;
    RevisionFile missing;
    // A path that cannot be opened gives false just as bad contents do, so callers handle both
    // through one result.
    EXPECT_FALSE(missing.Read(dir.Join("absent")));
    RevisionFile empty;
    EXPECT_FALSE(empty.Read(dir.Write("empty", Bytes{})));
    RevisionFile shortFile;
    EXPECT_FALSE(shortFile.Read(dir.Write("short", Bytes(52, 'K'))));
}

}  // namespace
}  // namespace kanafix::revise
