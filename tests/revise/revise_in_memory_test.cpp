#include "revise/revise_in_memory.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace kanafix::revise {
namespace {

using testing::Bytes;

TEST(ReviseInMemoryTest, MakesTheRevisedFontWithTheInstalledSerials) {
    const testing::FontPair pair = testing::StandardPair();
    Bytes revised;
    ASSERT_EQ(ReviseInMemory(pair.installed, pair.revision, revised), kStatusOk);
    EXPECT_EQ(revised, pair.expected);
}

TEST(ReviseInMemoryTest, FailuresLeaveNoOutput) {
    const testing::FontPair pair = testing::StandardPair();
    Bytes revised = {1, 2, 3};

    // A revision file cut inside its table records cannot be read.
    const Bytes truncated(pair.revision.begin(), pair.revision.begin() + 60);
    EXPECT_EQ(ReviseInMemory(pair.installed, truncated, revised), kStatusRevisionUnreadable);
    EXPECT_TRUE(revised.empty());

    // An installed font without the Windows record 13 has no serial pair.
    testing::FontSpec noWindowsSerial = testing::SampleFontSpec(testing::InstalledOptions());
    for (testing::Table& table : noWindowsSerial.tables) {
        if (table.tag == "name") {
            auto records = testing::StandardNameRecords("Torivane", "SN-00001");
            records.pop_back();
            table.bytes = testing::MakeNameTable(records);
        }
    }
    revised = {1};
    EXPECT_EQ(ReviseInMemory(testing::BuildFont(noWindowsSerial), pair.revision, revised),
              kStatusFontUnusable);
    EXPECT_TRUE(revised.empty());

    EXPECT_EQ(ReviseInMemory(Bytes{}, pair.revision, revised), kStatusFontUnusable);
    EXPECT_TRUE(revised.empty());
}

}  // namespace
}  // namespace kanafix::revise
