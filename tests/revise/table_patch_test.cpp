/*
 * Rebuilds single font tables from an installed table and a revision record, and checks the placed
 * bytes, the checksum and the refusals. Tests build a small font, set up an otf::TableRecord for
 * one of its tables, and take the revision from Unpatched or Patched, which fill a record
 * directly, or from a file parsed by RevisionFile. Rebuild makes the calls in the order they need:
 * RebuildFits, then RebuiltLength for the size, then RebuildTable for bytes and checksum. The
 * checksum covers the padded table as built, while the image gets zeros in the padding.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "otf/sfnt_header.h"
#include "otf/table_record.h"
#include "revise/revision_file.h"
#include "revise/table_patch.h"
#include "support/font_builder.h"

namespace kanafix::revise {
namespace {

using testing::Bytes;

// An installed font whose first table ("CFF ") holds `table`, followed by a
// second table so that the first one is not at the end of the file.
Bytes FontWithTable(const Bytes& table) {
    testing::FontSpec spec;
    spec.tables = {{"CFF ", table}, {"post", Bytes{0xEE, 0xEE, 0xEE, 0xEE}}};
    return testing::BuildFont(spec);
}

// Values count up from start and wrap after 0xFF, so in a short table each byte tells its own
// offset: with start 1, a 5 was copied from offset 4.
Bytes Counting(size_t length, uint8_t start = 1) {
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<uint8_t>(start + i);
    }
    return bytes;
}

// `index` picks the directory entry, by default the first. A failed Init ends only this helper,
// not the calling test.
void InitFirstTable(otf::TableRecord& record, const Bytes& font, uint32_t index = 0) {
    ASSERT_TRUE(record.Init(otf::kKindInstalledTable, otf::DirectoryEntryAt(font, index), font));
}

using Revision = std::unique_ptr<RevisionTableRecord>;

// newLength is only what the record claims; for an unpatched table the rebuild goes by the
// installed length.
Revision Unpatched(uint32_t newLength, uint32_t newOffset, uint8_t slot = 0, uint8_t rank = 0) {
    auto record = std::make_unique<RevisionTableRecord>();
    const uint8_t tag[4] = {'C', 'F', 'F', ' '};
    record->Set(tag, slot, rank, 0, newLength, newOffset);
    return record;
}

// Fills the record directly instead of reading it from a file. Ranges are not checked and empty
// operations are kept, so tests can hand over operations that the file reader would drop.
Revision Patched(uint32_t newLength, const std::vector<testing::CopyOp>& copies,
                 const std::vector<testing::InsertOp>& inserts) {
    Revision record = Unpatched(newLength, 0x100, 4, 2);
    record->patchOffset = 60;
    record->hasPatch = 1;
    for (const auto& c : copies) {
        auto copy = std::make_unique<CopyOperation>();
        copy->sourceOffset = c.sourceOffset;
        copy->length = c.length;
        copy->targetOffset = c.targetOffset;
        record->EditOperations().copies.push_back(std::move(copy));
    }
    for (const auto& i : inserts) {
        auto insert = std::make_unique<InsertOperation>();
        insert->targetOffset = i.targetOffset;
        // The length counts the data alone; the zero pushed behind it is not part of the
        // operation.
        insert->length = static_cast<uint32_t>(i.data.size());
        insert->bytes = i.data;
        insert->bytes.push_back(0);
        record->EditOperations().inserts.push_back(std::move(insert));
    }
    return record;
}

// A table as RebuildTable places it: the bytes of its place in the image
// and the checksum for its directory entry.
struct Rebuilt {
    Bytes bytes;
    uint32_t checksum = 0;
};

size_t PaddedLength(uint32_t length) {
    // Widening before the addition keeps lengths near 2^32 from wrapping to a tiny result where
    // size_t has 64 bits. 5 gives 8, and 8 stays 8.
    return (size_t{length} + 3) / 4 * 4;
}

// Rebuilds into a place filled with 0xCC, so that a byte left unwritten
// shows. `room` is how much of the padding the image holds (all of it by
// default). Nothing when the record does not fit.
std::optional<Rebuilt> Rebuild(const otf::TableRecord& installed, const RevisionTableRecord& revision,
                               std::optional<size_t> room = std::nullopt) {
    // The check comes before the allocation, since a refused record may claim a length of nearly
    // 2^32 bytes.
    if (!RebuildFits(installed, revision)) {
        return std::nullopt;
    }
    const uint32_t length = RebuiltLength(installed, revision);
    Rebuilt rebuilt;
    rebuilt.bytes.assign(room.value_or(PaddedLength(length)), 0xCC);
    rebuilt.checksum = RebuildTable(installed, revision, rebuilt.bytes);
    return rebuilt;
}

TEST(RebuildTableTest, UnpatchedTableIsCarriedOverWithZeroPadding) {
    const Bytes installed = Counting(10);
    const Bytes font = FontWithTable(installed);
    otf::TableRecord record;
    InitFirstTable(record, font);
    // The record's new length differs; an unpatched table keeps its own.
    const Revision revision = Unpatched(40, 0x200, 7, 3);
    EXPECT_EQ(RebuiltLength(record, *revision), 10u);
    const std::optional<Rebuilt> rebuilt = Rebuild(record, *revision);
    ASSERT_TRUE(rebuilt);
    Bytes expected = installed;
    expected.resize(12, 0);
    EXPECT_EQ(rebuilt->bytes, expected);
    EXPECT_EQ(rebuilt->checksum, testing::Checksum(expected.data(), expected.size()));
}

TEST(RebuildTableTest, CarriedChecksumCountsTheFilesOwnPaddingBytesButTheImageGetsZeros) {
    Bytes font = FontWithTable(Counting(6));
    const uint32_t offset = testing::ReadDirectory(font)[0].offset;
    // The six table bytes are followed by two of padding. The checksum is 0x01020304 + 0x0506AB00
    // = 0x0608AE04, although the image shows zero in place of 0xAB, so it cannot be derived from
    // the placed bytes.
    font[offset + 6] = 0xAB;  // a non-conforming font with bytes in the padding
    otf::TableRecord record;
    InitFirstTable(record, font);
    const std::optional<Rebuilt> rebuilt = Rebuild(record, *Unpatched(6, 0));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->bytes[6], 0);
    EXPECT_EQ(rebuilt->checksum, testing::Checksum(font.data() + offset, 8));
}

TEST(RebuildTableTest, FinalTableMissingItsPaddingReadsItAsZero) {
    testing::FontSpec spec;
    spec.tables = {{"head", testing::MakeHeadTable(0x00010000)}, {"CFF ", Counting(7, 0xF0)}};
    // The file now ends with the table's seventh byte, so availableLength is 7 rather than the
    // padded 8.
    spec.padLastTable = false;
    const Bytes font = testing::BuildFont(spec);
    otf::TableRecord record;
    InitFirstTable(record, font, 1);
    ASSERT_EQ(record.availableLength, 7u);
    Bytes expected = Counting(7, 0xF0);
    // The revised image may end with the table too: only its bytes are placed.
    for (const size_t room : {size_t{8}, size_t{7}}) {
        const std::optional<Rebuilt> rebuilt = Rebuild(record, *Unpatched(7, 0), room);
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(Bytes(rebuilt->bytes.begin(), rebuilt->bytes.begin() + 7), expected);
        EXPECT_EQ(rebuilt->bytes.size(), room);
        // The sum spans two whole words, 0xF0F1F2F3 + 0xF4F5F600, even when only seven bytes are
        // placed. The added zero is taken off again because the next pass compares seven bytes.
        expected.push_back(0);
        EXPECT_EQ(rebuilt->checksum, testing::Checksum(expected.data(), 8));
        expected.pop_back();
    }
}

TEST(RebuildTableTest, PatchBuildsTheTableFromCopiesAndInserts) {
    const Bytes font = FontWithTable(Counting(16));
    otf::TableRecord record;
    InitFirstTable(record, font);
    // A copy is source, length, target. {4, 4, 0} puts 5 to 8 at the front, {0, 2, 10} puts 1 and
    // 2 at offsets 10 and 11, and the insert fills offsets 5 and 6. Offsets 4, 7 to 9, 12 and 13
    // belong to no operation and become zero; 14 and 15 are padding.
    const std::optional<Rebuilt> rebuilt =
        Rebuild(record, *Patched(14, {{4, 4, 0}, {0, 2, 10}}, {{5, {0xA1, 0xA2}}}));
    ASSERT_TRUE(rebuilt);
    const Bytes expected = {5, 6, 7, 8, 0, 0xA1, 0xA2, 0, 0, 0, 1, 2, 0, 0, 0, 0};
    EXPECT_EQ(rebuilt->bytes, expected);
    EXPECT_EQ(rebuilt->checksum, testing::Checksum(expected.data(), expected.size()));
}

TEST(RebuildTableTest, FiveByteInsertPadsToEightAndSumsTheFifthByteAsTheTopOfTheSecondWord) {
    const Bytes font = FontWithTable(Counting(8));
    otf::TableRecord record;
    InitFirstTable(record, font);
    // The sum is 0x01020304 + 0x05000000.
    const std::optional<Rebuilt> rebuilt = Rebuild(record, *Patched(5, {}, {{0, {1, 2, 3, 4, 5}}}));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->bytes, (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(rebuilt->checksum, 0x06020304u);
}

// An operation may write into the padding of the new table: those bytes
// count in its checksum, but the image keeps zero padding.
TEST(RebuildTableTest, BytesWrittenIntoThePaddingCountInTheChecksumOnly) {
    const Bytes font = FontWithTable(Counting(8));
    otf::TableRecord record;
    InitFirstTable(record, font);
    // Length 5 pads to 8. The insert's sixth byte lands at offset 5 and the copy puts 1 and 2 at 6
    // and 7, so the second word is summed as 05 06 01 02 while the image shows 05 00 00 00.
    const std::optional<Rebuilt> rebuilt =
        Rebuild(record, *Patched(5, {{0, 2, 6}}, {{0, {1, 2, 3, 4, 5, 6}}}));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->bytes, (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(rebuilt->checksum, 0x01020304u + 0x05060102u);
}

TEST(RebuildTableTest, PatchWithoutOperationsIsAllZero) {
    const Bytes font = FontWithTable(Counting(8));
    otf::TableRecord record;
    InitFirstTable(record, font);
    // Both operations have length zero, so the rebuild itself must clear all 12 bytes; one it
    // skipped would still read 0xCC.
    const std::optional<Rebuilt> rebuilt = Rebuild(record, *Patched(9, {{0, 0, 3}}, {{2, {}}}));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->bytes, Bytes(12, 0));
    EXPECT_EQ(rebuilt->checksum, 0u);
}

TEST(RebuildTableTest, OverlapsResolveInFileOrderWithInsertsAfterCopies) {
    const Bytes installed = Counting(8, 0x10);  // 10 11 12 ... 17
    const Bytes font = FontWithTable(installed);
    struct Case {
        const char* what;
        std::vector<testing::CopyOp> copies;
        std::vector<testing::InsertOp> inserts;
        Bytes expected;
    };
    // In the first case the first copy gives 10 11 12 13 and the second overwrites offsets 1 and 2
    // with 14 15. In the fourth, the second copy reads 12 13 from the installed table, although
    // the first has already claimed offsets 2 and 3 of the new one.
    const Case cases[] = {
        {"the later copy wins", {{0, 4, 0}, {4, 2, 1}}, {}, {0x10, 0x14, 0x15, 0x13}},
        {"an insert wins over a copy listed before it", {{0, 4, 0}}, {{1, {0xAA, 0xBB}}}, {0x10, 0xAA, 0xBB, 0x13}},
        {"the later insert wins", {}, {{0, {1, 1, 1, 1}}, {2, {2}}}, {1, 1, 2, 1}},
        {"copies read only the installed table", {{0, 2, 2}, {2, 2, 0}}, {}, {0x12, 0x13, 0x10, 0x11}},
        {"gaps between overlapping ranges are cleared", {{0, 1, 3}}, {{0, {7}}, {0, {8}}}, {8, 0, 0, 0x10}},
    };
    for (const Case& c : cases) {
        otf::TableRecord record;
        InitFirstTable(record, font);
        const std::optional<Rebuilt> rebuilt = Rebuild(record, *Patched(4, c.copies, c.inserts));
        ASSERT_TRUE(rebuilt) << c.what;
        EXPECT_EQ(rebuilt->bytes, c.expected) << c.what;
    }
}

// The table as the operations describe it, one after the other: zeros, the
// copies in file order, then the inserts in file order, over the padded
// length. The engine writes each byte once; this writes every operation whole.
Bytes ReferenceTable(const Bytes& installed, uint32_t newLength, const std::vector<testing::CopyOp>& copies,
                     const std::vector<testing::InsertOp>& inserts) {
    // Ranges are used unchecked below, so callers must pass operations that lie within both
    // tables.
    Bytes table(PaddedLength(newLength), 0);
    for (const auto& copy : copies) {
        std::copy_n(installed.begin() + copy.sourceOffset, copy.length, table.begin() + copy.targetOffset);
    }
    for (const auto& insert : inserts) {
        std::copy(insert.data.begin(), insert.data.end(), table.begin() + insert.targetOffset);
    }
    return table;
}

// Random patch blocks, read from a revision file as the engine reads them,
// against the reference: overlapping copies and inserts, empty ones, ones
// that reach into the padding, and the same range written many times.
TEST(RebuildTableTest, RandomPatchesGiveTheBytesOfEveryOperationAppliedInTurn) {
    // The fixed seed repeats the same patches on each run. Installed bytes are 0x40 to 0x7C and
    // insert bytes 0x80 or more, so a wrong byte shows whether it came from a copy, an insert or
    // the zero fill.
    std::mt19937 random(2812);
    const Bytes installed = Counting(61, 0x40);
    const Bytes font = FontWithTable(installed);
    for (int round = 0; round < 300; ++round) {
        const auto newLength = static_cast<uint32_t>(1 + random() % 70);
        const auto padded = static_cast<uint32_t>(PaddedLength(newLength));
        // `below` must not be zero, hence the + 1 in the calls whose range can shrink to nothing.
        const auto pick = [&](uint32_t below) { return static_cast<uint32_t>(random() % below); };
        testing::RevisionRecord record;
        record.tag = "CFF ";
        record.newLength = newLength;
        record.newOffset = 12 + 16 * 2;
        record.hasPatch = true;
        for (uint32_t i = pick(12); i > 0; --i) {
            // A target equal to the padded length leaves only length 0. Otherwise the length is
            // capped by the room behind the target and by the 61 installed bytes, and the source
            // by 61 - length, so RebuildFits must accept each copy drawn.
            const uint32_t target = pick(padded + 1);
            const uint32_t length = pick(std::min<uint32_t>(padded - target, 61) + 1);
            record.copies.push_back({pick(61 - length + 1), length, target});
        }
        for (uint32_t i = pick(8); i > 0; --i) {
            const uint32_t target = pick(padded + 1);
            Bytes data(pick(padded - target + 1));
            for (uint8_t& byte : data) {
                byte = static_cast<uint8_t>(0x80 + pick(0x80));
            }
            record.inserts.push_back({target, data});
        }
        testing::RevisionRecord post;
        post.tag = "post";
        post.directorySlot = 1;
        post.offsetRank = 1;
        post.newLength = 4;
        // The offsets describe a complete font: 44 bytes for the header and two directory entries,
        // the padded first table, then 4 bytes of post.
        post.newOffset = record.newOffset + padded;
        testing::RevisionSpec spec;
        spec.newFontLength = post.newOffset + 4;
        spec.records = {record, post};
        RevisionFile revision;
        ASSERT_TRUE(revision.ReadFromBytes(testing::BuildRevisionFile(spec))) << round;
        otf::TableRecord table;
        InitFirstTable(table, font);
        const std::optional<Rebuilt> rebuilt = Rebuild(table, *revision.tables[0]);
        ASSERT_TRUE(rebuilt) << round;
        const Bytes expected = ReferenceTable(installed, newLength, record.copies, record.inserts);
        // Kept apart from `expected`, because operations may have written into the padding and the
        // checksum has to count those bytes.
        Bytes placed = expected;
        std::fill(placed.begin() + newLength, placed.end(), 0);  // the image keeps zero padding
        EXPECT_EQ(rebuilt->bytes, placed) << round;
        EXPECT_EQ(rebuilt->checksum, testing::Checksum(expected.data(), expected.size())) << round;
    }
}

// Operations that write nothing are not kept, yet their offsets obey the
// same rules as any other's.
TEST(RebuildTableTest, EmptyOperationsAreNotKeptButTheirOffsetsAreChecked) {
    const Bytes font = FontWithTable(Counting(10));
    struct Case {
        const char* what;
        testing::CopyOp copy;
        uint32_t insertTarget;
        bool accepted;
    };
    // The installed table has 10 bytes and the new length 6 pads to 8. An empty operation may sit
    // exactly at the end, 10 for a source and 8 for a target, but not one past it.
    const Case cases[] = {
        {"at the ends of both tables", {10, 0, 8}, 8, true},
        {"a copy's source past the installed table", {11, 0, 0}, 0, false},
        {"a copy's target past the padded new length", {0, 0, 9}, 0, false},
        {"an insert's target past the padded new length", {0, 0, 0}, 9, false},
    };
    for (const Case& c : cases) {
        testing::RevisionRecord record;
        record.tag = "CFF ";
        record.newLength = 6;
        record.newOffset = 44;
        record.hasPatch = true;
        record.copies.assign(500, c.copy);
        record.inserts.assign(500, {c.insertTarget, {}});
        record.inserts.push_back({0, {1, 2}});
        testing::RevisionRecord post;
        post.tag = "post";
        post.directorySlot = 1;
        post.offsetRank = 1;
        post.newLength = 4;
        post.newOffset = 52;
        testing::RevisionSpec spec;
        spec.newFontLength = 56;
        spec.records = {record, post};
        RevisionFile revision;
        // Reading succeeds in each case and keeps only the two-byte insert. The refusal comes
        // later, from RebuildFits, so the offsets of dropped operations have to leave a trace in
        // the record.
        ASSERT_TRUE(revision.ReadFromBytes(testing::BuildRevisionFile(spec))) << c.what;
        EXPECT_TRUE(revision.tables[0]->copies().empty()) << c.what;
        ASSERT_EQ(revision.tables[0]->inserts().size(), 1u) << c.what;
        otf::TableRecord table;
        InitFirstTable(table, font);
        EXPECT_EQ(RebuildFits(table, *revision.tables[0]), c.accepted) << c.what;
    }
}

TEST(RebuildTableTest, RangesOutsideEitherTableAreRefused) {
    const Bytes installed = Counting(10);  // padded to 12 in the font
    const Bytes font = FontWithTable(installed);
    struct Case {
        const char* what;
        uint32_t newLength;
        std::vector<testing::CopyOp> copies;
        std::vector<testing::InsertOp> inserts;
        bool accepted;
    };
    // Sources are bounded by the exact installed length, 10, not by its padding to 12. Targets are
    // bounded by the padded new length, so length 5 allows an end at 8. In 32-bit arithmetic
    // 0xFFFFFFFF + 2 and 0xFFFFFFFE + 3 both give 1, which would look in range, so the ends must
    // be computed without wrapping. 0x7FFFFFFD pads to 2^31 and is refused even without
    // operations.
    const Case cases[] = {
        {"copy of the whole installed table", 10, {{0, 10, 0}}, {}, true},
        {"copy source reaches into the installed padding", 12, {{0, 11, 0}}, {}, false},
        {"copy source starts past the installed table", 12, {{11, 0, 0}}, {}, false},
        {"copy source wraps 32 bits", 12, {{0xFFFFFFFF, 2, 0}}, {}, false},
        {"copy target ends at the padded new length", 5, {{0, 8, 0}}, {}, true},
        {"copy target past the padded new length", 5, {{0, 9, 0}}, {}, false},
        {"copy target wraps 32 bits", 8, {{0, 2, 0xFFFFFFFF}}, {}, false},
        {"insert ends at the padded new length", 6, {}, {{4, {1, 2, 3, 4}}}, true},
        {"insert past the padded new length", 6, {}, {{5, {1, 2, 3, 4}}}, false},
        {"insert target wraps 32 bits", 8, {}, {{0xFFFFFFFE, {1, 2, 3}}}, false},
        {"new length 2^31 - 4", 0x7FFFFFFC, {}, {{0xFFFFFFFE, {1, 2, 3}}}, false},
        {"new length 2^31 - 3", 0x7FFFFFFD, {}, {}, false},
        {"new length 2^32 - 1", 0xFFFFFFFF, {}, {}, false},
    };
    for (const Case& c : cases) {
        otf::TableRecord record;
        InitFirstTable(record, font);
        // Only the check is called, so the test allocates no buffer of these huge lengths.
        EXPECT_EQ(RebuildFits(record, *Patched(c.newLength, c.copies, c.inserts)), c.accepted) << c.what;
    }
    // An unpatched record keeps the installed length, whatever its own.
    otf::TableRecord record;
    InitFirstTable(record, font);
    EXPECT_TRUE(RebuildFits(record, *Unpatched(0x7FFFFFFD, 0)));
    EXPECT_EQ(RebuiltLength(record, *Unpatched(0x7FFFFFFD, 0)), 10u);
}

TEST(RebuildTableTest, RebuildsEveryTableOfARevisionBetweenTwoFonts) {
    const Bytes oldFont = testing::SampleFont();
    const Bytes newFont = testing::SampleFont({.fontRevision = 0x00020000, .contentSeed = 2});
    RevisionFile revision;
    ASSERT_TRUE(revision.ReadFromBytes(testing::BuildRevisionFile(testing::RevisionBetween(oldFont, newFont))));
    const auto newEntries = testing::ReadDirectory(newFont);
    const auto oldEntries = testing::ReadDirectory(oldFont);
    ASSERT_EQ(revision.tables.size(), newEntries.size());
    for (size_t slot = 0; slot < newEntries.size(); ++slot) {
        const RevisionTableRecord* rev = revision.FindBySlot(static_cast<int>(slot));
        ASSERT_NE(rev, nullptr);
        otf::TableRecord record;
        // The installed table is matched by tag, since its index in the old directory need not
        // equal the slot in the new one.
        for (size_t i = 0; i < oldEntries.size(); ++i) {
            if (oldEntries[i].tag == rev->tagText) {
                InitFirstTable(record, oldFont, static_cast<uint32_t>(i));
            }
        }
        ASSERT_EQ(RebuiltLength(record, *rev), newEntries[slot].length) << rev->tagText;
        const std::optional<Rebuilt> rebuilt = Rebuild(record, *rev);
        ASSERT_TRUE(rebuilt) << rev->tagText;
        EXPECT_EQ(Bytes(rebuilt->bytes.begin(), rebuilt->bytes.begin() + newEntries[slot].length),
                  testing::TableBytes(newFont, newEntries[slot].tag))
            << rev->tagText;
        // head is left out because its directory checksum counts checkSumAdjustment as zero, while
        // the rebuild sums the bytes as they stand.
        if (newEntries[slot].tag != "head") {
            EXPECT_EQ(rebuilt->checksum, newEntries[slot].checkSum) << rev->tagText;
        }
    }
}

}  // namespace
}  // namespace kanafix::revise
