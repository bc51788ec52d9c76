#include "revise/table_delta.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace kanafix::revise {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(generator() % 255 + 1);  // never zero
    }
    return bytes;
}

// Rebuilds the new table the way the engine does: a zero-filled buffer,
// then the copies from the old table, then the inserts. Also checks that the
// operations stay inside both tables, are in ascending target order and
// never write the same byte twice.
Bytes Rebuild(const Bytes& oldTable, const Bytes& newTable, const TableDelta& delta) {
    Bytes rebuilt(newTable.size(), 0);
    std::vector<bool> written(newTable.size(), false);
    auto mark = [&](uint32_t target, uint32_t length) {
        EXPECT_LE(uint64_t{target} + length, newTable.size());
        EXPECT_GT(length, 0u);
        for (uint32_t i = 0; i < length && target + i < newTable.size(); ++i) {
            EXPECT_FALSE(written[target + i]) << "byte " << target + i << " written twice";
            written[target + i] = true;
        }
    };
    for (size_t i = 0; i < delta.copies.size(); ++i) {
        const DeltaCopy& copy = delta.copies[i];
        if (i > 0) {
            EXPECT_LT(delta.copies[i - 1].targetOffset, copy.targetOffset);
        }
        EXPECT_LE(uint64_t{copy.sourceOffset} + copy.length, oldTable.size());
        mark(copy.targetOffset, copy.length);
        for (uint32_t j = 0; j < copy.length && copy.sourceOffset + j < oldTable.size() &&
                             copy.targetOffset + j < rebuilt.size();
             ++j) {
            rebuilt[copy.targetOffset + j] = oldTable[copy.sourceOffset + j];
        }
    }
    for (size_t i = 0; i < delta.inserts.size(); ++i) {
        const DeltaInsert& insert = delta.inserts[i];
        if (i > 0) {
            EXPECT_LT(delta.inserts[i - 1].targetOffset, insert.targetOffset);
        }
        mark(insert.targetOffset, insert.length);
        for (uint32_t j = 0; j < insert.length && insert.targetOffset + j < rebuilt.size(); ++j) {
            rebuilt[insert.targetOffset + j] = newTable[insert.targetOffset + j];
        }
    }
    return rebuilt;
}

uint64_t InsertedBytes(const TableDelta& delta) {
    uint64_t total = 0;
    for (const DeltaInsert& insert : delta.inserts) {
        total += insert.length;
    }
    return total;
}

TEST(TableDelta, IdenticalTablesAreOneCopy) {
    for (size_t size : {16u, 17u, 100u, 65536u + 3}) {
        const Bytes table = RandomBytes(size, 1);
        const TableDelta delta = FindTableDelta(table, table);
        ASSERT_EQ(delta.copies.size(), 1u) << size;
        EXPECT_EQ(delta.copies[0].sourceOffset, 0u);
        EXPECT_EQ(delta.copies[0].targetOffset, 0u);
        EXPECT_EQ(delta.copies[0].length, size);
        EXPECT_TRUE(delta.inserts.empty());
        EXPECT_EQ(delta.EncodedSize(), 8u + 12u);
    }
}

TEST(TableDelta, UnrelatedTablesAreInsertedWhole) {
    const Bytes oldTable = RandomBytes(5000, 1);
    const Bytes newTable = RandomBytes(4000, 2);
    const TableDelta delta = FindTableDelta(oldTable, newTable);
    EXPECT_TRUE(delta.copies.empty());
    ASSERT_EQ(delta.inserts.size(), 1u);
    EXPECT_EQ(delta.inserts[0].targetOffset, 0u);
    EXPECT_EQ(delta.inserts[0].length, 4000u);
    EXPECT_EQ(delta.EncodedSize(), 8u + 8u + 4000u);
    EXPECT_EQ(Rebuild(oldTable, newTable, delta), newTable);
}

TEST(TableDelta, EmptyAndTinyTables) {
    const Bytes empty;
    const Bytes tiny = {1, 2, 3, 4, 5};
    const Bytes some = RandomBytes(300, 3);
    struct Case {
        const Bytes* oldTable;
        const Bytes* newTable;
    };
    for (const Case& c : {Case{&empty, &empty}, Case{&empty, &some}, Case{&some, &empty},
                          Case{&tiny, &tiny}, Case{&some, &tiny}, Case{&tiny, &some}}) {
        const TableDelta delta = FindTableDelta(*c.oldTable, *c.newTable);
        EXPECT_EQ(Rebuild(*c.oldTable, *c.newTable, delta), *c.newTable);
        EXPECT_LE(InsertedBytes(delta), c.newTable->size());
    }
    EXPECT_EQ(FindTableDelta(empty, empty).EncodedSize(), 8u);
}

// Small edits keep everything else as copies, with exact run ends.
TEST(TableDelta, SmallEditsCostLittle) {
    const Bytes oldTable = RandomBytes(200000, 4);
    struct Edit {
        const char* what;
        size_t position;
        size_t removed;
        Bytes added;
    };
    const std::vector<Edit> edits = {
        {"replace", 100000, 5, {9, 9, 9, 9, 9}},
        {"grow", 100000, 0, {7, 7, 7}},
        {"shrink", 100000, 40, {}},
        {"at the start", 0, 3, {1, 2}},
        {"at the end", 199990, 10, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
    };
    for (const Edit& edit : edits) {
        Bytes newTable(oldTable.begin(), oldTable.begin() + edit.position);
        newTable.insert(newTable.end(), edit.added.begin(), edit.added.end());
        newTable.insert(newTable.end(), oldTable.begin() + edit.position + edit.removed,
                        oldTable.end());
        const TableDelta delta = FindTableDelta(oldTable, newTable);
        EXPECT_EQ(Rebuild(oldTable, newTable, delta), newTable) << edit.what;
        EXPECT_LE(delta.copies.size(), 2u) << edit.what;
        // The changed bytes, plus at most the few bytes the new data may
        // happen to share with the old at the edges of the edit.
        EXPECT_LE(InsertedBytes(delta), edit.added.size()) << edit.what;
        EXPECT_LE(delta.EncodedSize(), 8 + 2 * 12 + 8 + edit.added.size()) << edit.what;
    }
}

// Content moved around, repeated, or taken from the old table in another
// order is found wherever it lies.
TEST(TableDelta, MovedAndRepeatedContentIsCopied) {
    const Bytes oldTable = RandomBytes(30000, 5);
    Bytes newTable;
    // Old blocks in reverse order of 1000-byte pieces, one of them twice.
    for (int piece = 29; piece >= 0; --piece) {
        newTable.insert(newTable.end(), oldTable.begin() + piece * 1000,
                        oldTable.begin() + piece * 1000 + 1000);
    }
    newTable.insert(newTable.end(), oldTable.begin() + 5000, oldTable.begin() + 6000);
    const TableDelta delta = FindTableDelta(oldTable, newTable);
    EXPECT_EQ(Rebuild(oldTable, newTable, delta), newTable);
    EXPECT_EQ(delta.copies.size(), 31u);
    EXPECT_TRUE(delta.inserts.empty());
}

TEST(TableDelta, RepeatedPatternsAndZeroRuns) {
    // A periodic old table and a new one with a longer period: both full of
    // equal blocks, which the index must not confuse.
    Bytes oldTable;
    for (int i = 0; i < 5000; ++i) {
        oldTable.push_back(static_cast<uint8_t>(i % 7 + 1));
    }
    Bytes newTable;
    for (int i = 0; i < 6000; ++i) {
        newTable.push_back(static_cast<uint8_t>(i % 7 + 1));
    }
    TableDelta delta = FindTableDelta(oldTable, newTable);
    EXPECT_EQ(Rebuild(oldTable, newTable, delta), newTable);
    EXPECT_LE(delta.copies.size(), 2u);
    EXPECT_LE(InsertedBytes(delta), 16u);

    // Zero bytes cost nothing: a new table of data islands in a sea of zeros
    // becomes one insert per island.
    Bytes sparse(10000, 0);
    for (size_t island : {100u, 4000u, 9990u}) {
        for (size_t i = 0; i < 10; ++i) {
            sparse[island + i] = static_cast<uint8_t>(i + 1);
        }
    }
    delta = FindTableDelta(RandomBytes(1000, 6), sparse);
    EXPECT_EQ(Rebuild(RandomBytes(1000, 6), sparse, delta), sparse);
    EXPECT_TRUE(delta.copies.empty());
    EXPECT_EQ(delta.inserts.size(), 3u);
    EXPECT_EQ(InsertedBytes(delta), 30u);

    // A short zero run inside data stays part of the insert: splitting there
    // would cost a header of 8 bytes for fewer skipped bytes.
    Bytes gaps = RandomBytes(100, 7);
    std::fill(gaps.begin() + 40, gaps.begin() + 48, 0);    // 8 zeros: kept
    std::fill(gaps.begin() + 60, gaps.begin() + 69, 0);    // 9 zeros: skipped
    delta = FindTableDelta({}, gaps);
    EXPECT_EQ(Rebuild({}, gaps, delta), gaps);
    ASSERT_EQ(delta.inserts.size(), 2u);
    EXPECT_EQ(delta.inserts[0].length, 60u);
    EXPECT_EQ(delta.inserts[1].targetOffset, 69u);
}

// A common run too short to pay for a copy is carried as insert data.
TEST(TableDelta, ShortCommonRunsAreNotCopies) {
    const Bytes oldTable = RandomBytes(1000, 8);
    Bytes newTable = RandomBytes(1000, 9);
    std::copy(oldTable.begin() + 300, oldTable.begin() + 320, newTable.begin() + 500);
    TableDelta delta = FindTableDelta(oldTable, newTable);
    EXPECT_TRUE(delta.copies.empty());
    EXPECT_EQ(Rebuild(oldTable, newTable, delta), newTable);

    std::copy(oldTable.begin() + 300, oldTable.begin() + 340, newTable.begin() + 500);
    delta = FindTableDelta(oldTable, newTable);
    ASSERT_EQ(delta.copies.size(), 1u);
    EXPECT_EQ(delta.copies[0].sourceOffset, 300u);
    EXPECT_EQ(delta.copies[0].targetOffset, 500u);
    EXPECT_GE(delta.copies[0].length, 40u);
    EXPECT_EQ(Rebuild(oldTable, newTable, delta), newTable);
}

// Many random edits of several kinds on one table: the result always
// rebuilds the new table, and stays close to the size of what changed.
TEST(TableDelta, RandomEditsRebuildExactly) {
    std::mt19937 generator(11);
    for (int round = 0; round < 40; ++round) {
        Bytes oldTable = RandomBytes(2000 + generator() % 50000, round + 100);
        if (round % 4 == 0) {
            // Some zero stretches, as real tables have.
            for (size_t i = 0; i < oldTable.size(); i += 997) {
                std::fill(oldTable.begin() + i, oldTable.begin() + std::min(i + 50, oldTable.size()), 0);
            }
        }
        Bytes newTable = oldTable;
        size_t changed = 0;
        const int editCount = 1 + static_cast<int>(generator() % 8);
        for (int e = 0; e < editCount && !newTable.empty(); ++e) {
            const size_t position = generator() % newTable.size();
            const size_t length = std::min<size_t>(generator() % 64, newTable.size() - position);
            switch (generator() % 3) {
                case 0:  // overwrite
                    for (size_t i = 0; i < length; ++i) {
                        newTable[position + i] = static_cast<uint8_t>(generator());
                    }
                    break;
                case 1:  // insert
                    newTable.insert(newTable.begin() + position, length, static_cast<uint8_t>(generator() | 1));
                    break;
                default:  // remove
                    newTable.erase(newTable.begin() + position, newTable.begin() + position + length);
                    break;
            }
            changed += length;
        }
        const TableDelta delta = FindTableDelta(oldTable, newTable);
        ASSERT_EQ(Rebuild(oldTable, newTable, delta), newTable) << "round " << round;
        // Each edit can cost an insert, a copy and up to two blocks of
        // unmatched bytes around it.
        EXPECT_LE(delta.EncodedSize(), 8 + 12 + editCount * (12 + 8 + 2 * 32) + changed)
            << "round " << round;
    }
}

}  // namespace
}  // namespace kanafix::revise
