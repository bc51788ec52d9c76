/*
 * Checks that FirstMisplacedTable compares tables in the order they lie in the file, yet answers
 * with an index into the list it was given.
 */
#include "otf/table_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace kanafix::otf {
namespace {

TEST(TableLayoutTest, FindsTheFirstTableOffItsBoundaryOrOverAnother) {
    // A header of 12 + 16 * 3 = 60 bytes, then tables in any file order.
    constexpr uint64_t kHeader = 60;
    struct Case {
        const char* what;
        std::vector<TableExtent> tables;
        size_t misplaced;  // 3: none
    };
    // 60 + 27 = 87 pads to 88, where the next table may start, while 60 + 30 = 90 runs over it. In
    // the last case the end is 0x100000038, which would look like 56 in 32 bits; the table at 64
    // is named because it comes next in the file.
    const Case cases[] = {
        {"tables after the header, each at the padded end of the one before",
         {{60, 27}, {88, 54}, {144, 1}}, 3},
        {"file order differs from directory order", {{144, 1}, {60, 27}, {88, 54}}, 3},
        {"empty tables anywhere hold no bytes", {{0, 0}, {61, 0}, {60, 4}}, 3},
        {"a table 2 bytes off its boundary, inside the padding before it",
         {{60, 27}, {90, 54}, {148, 4}}, 1},
        {"a table over the end of the header", {{56, 4}, {60, 4}, {64, 4}}, 0},
        {"a table over the start of the next one in the file",
         {{60, 30}, {88, 54}, {144, 1}}, 1},
        {"the later table in the file is named, whatever the directory order",
         {{88, 54}, {60, 30}, {144, 1}}, 0},
        {"two tables at one offset", {{60, 4}, {64, 8}, {64, 8}}, 2},
        {"a table of nearly 4 GiB over every later one", {{60, 0xFFFFFFFC}, {0xFFFFFFF0, 4}, {64, 4}}, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstMisplacedTable(c.tables, kHeader), c.misplaced) << c.what;
    }
}

}  // namespace
}  // namespace kanafix::otf
