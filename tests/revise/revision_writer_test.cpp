/*
 * Turns in-memory table plans into a revision file and checks the result by its size, by fixed
 * offsets and by parsing it again with RevisionFile. Each test fills a RevisionHeaderFields and a
 * list of plans, and WriteRevisionFile lays both out in one byte vector. A plan holds the whole
 * new table beside its delta, so insert bytes are cut from that table by offset and length. The
 * last test covers refusals and shows that a refusal empties the output.
 */
#include "revise/revision_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "revise/revision_file.h"
#include "support/font_builder.h"

namespace kanafix::revise {
namespace {

using testing::Bytes;

// Fills the record fields only; a plan stays unpatched until the caller sets patched, newTable and
// delta. Four bytes of tag are copied without a terminator, so tag must point to at least four
// characters.
RevisionTablePlan Plan(const char* tag, uint8_t slot, uint8_t rank, uint32_t length,
                       uint32_t offset) {
    RevisionTablePlan plan;
    std::memcpy(plan.tag, tag, 4);
    plan.directorySlot = slot;
    plan.offsetRank = rank;
    plan.newLength = length;
    plan.newOffset = offset;
    return plan;
}

// The file the writer lays out reads back, through the engine's own reader,
// as the same header, records and operations; unpatched tables have patch
// offset 0 and the insert data are the new table's bytes.
TEST(RevisionWriter, WritesWhatTheReaderReadsBack) {
    const Bytes cmapTable = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const Bytes nameTable = {0xA0, 0xA1, 0xA2};
    std::vector<RevisionTablePlan> plans;
    // Records keep the order of this list, which follows neither slot nor offset: the slots run 2,
    // 0, 1, and the offsets 300, 400, 356 give the ranks 0, 2, 1.
    plans.push_back(Plan("head", 2, 0, 54, 300));
    plans.push_back(Plan("cmap", 0, 2, 11, 400));
    plans.back().patched = true;
    plans.back().newTable = cmapTable;
    // A copy is source, length, target; an insert is target, length. Together they cover the 11
    // bytes once: copies fill 0-3 and 9-10, inserts 4-6 and 7-8.
    plans.back().delta.copies = {{5, 4, 0}, {0, 2, 9}};
    plans.back().delta.inserts = {{4, 3}, {7, 2}};
    plans.push_back(Plan("name", 1, 1, 3, 356));
    plans.back().patched = true;
    plans.back().newTable = nameTable;
    plans.back().delta.inserts = {{0, 3}};

    RevisionHeaderFields header;
    header.fontName = "Torivane";
    header.versionLimit = 0x00028000;
    header.newFontLength = 412;  // the end of cmap, rounded up to 4
    Bytes file;
    ASSERT_TRUE(WriteRevisionFile(header, plans, file));
    // Header, three records, a block of 4 + 2 * 12 + 4 + (8 + 3) + (8 + 2)
    // bytes and one of 4 + 4 + (8 + 3) bytes.
    EXPECT_EQ(file.size(), 53u + 3 * 18 + 53 + 19);
    EXPECT_EQ(Bytes(file.begin() + 45, file.begin() + 53), Bytes(8, 0));

    RevisionFile parsed;
    ASSERT_TRUE(parsed.ReadFromBytes(file));
    // The name field may use all 32 bytes, so the 33rd byte, always zero, is what ends the string.
    char probedName[33] = {};
    std::memcpy(probedName, parsed.fontName, 32);
    EXPECT_STREQ(probedName, "Torivane");
    EXPECT_EQ(std::memcmp(parsed.magic, "KRVX", 4), 0);
    EXPECT_EQ(parsed.versionLimit, 0x00028000u);
    EXPECT_EQ(parsed.newFontLength, 412u);
    ASSERT_EQ(parsed.tableCount, 3);
    ASSERT_EQ(parsed.tables.size(), 3u);

    const RevisionTableRecord& head = *parsed.tables[0];
    EXPECT_STREQ(head.tagText, "head");
    EXPECT_EQ(head.directorySlot, 2);
    EXPECT_EQ(head.offsetRank, 0);
    EXPECT_EQ(head.patchOffset, 0u);
    EXPECT_EQ(head.hasPatch, 0);
    EXPECT_EQ(head.newLength, 54u);
    EXPECT_EQ(head.newOffset, 300u);

    const RevisionTableRecord& cmap = *parsed.tables[1];
    EXPECT_EQ(cmap.patchOffset, 53u + 3 * 18);
    EXPECT_EQ(cmap.hasPatch, 1);
    ASSERT_EQ(cmap.copies().size(), 2u);
    EXPECT_EQ(cmap.copies()[1]->sourceOffset, 0u);
    EXPECT_EQ(cmap.copies()[1]->length, 2u);
    EXPECT_EQ(cmap.copies()[1]->targetOffset, 9u);
    ASSERT_EQ(cmap.inserts().size(), 2u);
    EXPECT_EQ(cmap.inserts()[0]->targetOffset, 4u);
    EXPECT_EQ(Bytes(cmap.inserts()[0]->bytes.begin(), cmap.inserts()[0]->bytes.begin() + 3),
              Bytes({5, 6, 7}));
    EXPECT_EQ(cmap.inserts()[1]->length, 2u);
    EXPECT_EQ(Bytes(cmap.inserts()[1]->bytes.begin(), cmap.inserts()[1]->bytes.begin() + 2),
              Bytes({8, 9}));

    const RevisionTableRecord& name = *parsed.tables[2];
    EXPECT_EQ(name.patchOffset, 53u + 3 * 18 + 53);
    EXPECT_TRUE(name.copies().empty());
    ASSERT_EQ(name.inserts().size(), 1u);
    EXPECT_EQ(Bytes(name.inserts()[0]->bytes.begin(), name.inserts()[0]->bytes.begin() + 3), nameTable);
}

TEST(RevisionWriter, NameOfExactly32BytesHasNoTerminatingZero) {
    RevisionHeaderFields header;
    header.fontName = std::string(32, 'N');
    Bytes file;
    ASSERT_TRUE(WriteRevisionFile(header, {}, file));
    EXPECT_EQ(file.size(), 53u);
    EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 36), header.fontName);
    EXPECT_EQ(file[36], 0);  // the version limit follows at once
}

TEST(RevisionWriter, RefusesWhatNoReaderCouldUse) {
    RevisionHeaderFields header;
    header.fontName = "Torivane";
    // Starts non-empty so that the check below shows a refusal clears what the vector held.
    Bytes file = {1};

    header.fontName = std::string(33, 'N');
    EXPECT_FALSE(WriteRevisionFile(header, {}, file));
    EXPECT_TRUE(file.empty());
    header.fontName = "Torivane";

    // One more than 255, the largest count that fits in eight bits.
    std::vector<RevisionTablePlan> tooMany(256);
    EXPECT_FALSE(WriteRevisionFile(header, tooMany, file));

    // Insert data must come from inside the new table.
    const Bytes table = {1, 2, 3};
    std::vector<RevisionTablePlan> plans(1);
    plans[0].patched = true;
    plans[0].newTable = table;
    // Offset 2 plus length 2 ends at 4, past the 3-byte table; offset 1 plus length 2 ends at
    // exactly 3 and is accepted.
    plans[0].delta.inserts = {{2, 2}};
    EXPECT_FALSE(WriteRevisionFile(header, plans, file));
    plans[0].delta.inserts = {{1, 2}};
    EXPECT_TRUE(WriteRevisionFile(header, plans, file));
}

}  // namespace
}  // namespace kanafix::revise
