#include "revise/revise_in_memory.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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

// Revision files that ask for far more memory than their fonts: each
// is refused as unreadable before any table is made.
TEST(ReviseInMemoryTest, MemoryHungryRevisionFilesAreRefusedAsUnreadable) {
    const testing::FontPair pair = testing::StandardPair();
    const testing::RevisionSpec standard = testing::RevisionBetween(pair.installed, pair.vendorRevised);

    // Every table of a font with all fifteen known tags patched to 1.9 GB.
    testing::SampleFontOptions allTags = testing::InstalledOptions();
    allTags.tags = {"BASE", "CFF ", "GPOS", "GSUB", "OS/2", "VORG", "cmap", "head",
                    "hhea", "hmtx", "maxp", "name", "post", "vhea", "vmtx"};
    const Bytes fifteenTables = testing::SampleFont(allTags);
    testing::RevisionSpec fifteenHuge = testing::RevisionBetween(fifteenTables, fifteenTables);
    for (testing::RevisionRecord& record : fifteenHuge.records) {
        record.hasPatch = true;
        record.newLength = 0x71C71C71;
    }
    ASSERT_EQ(fifteenHuge.records.size(), 15u);

    testing::RevisionSpec oneHuge = standard;
    oneHuge.records[0].hasPatch = true;
    oneHuge.records[0].newLength = 0x71C71C71;
    testing::RevisionSpec zeroFont = standard;
    zeroFont.newFontLength = 1u << 30;

    struct Case {
        const char* what;
        const Bytes& font;
        Bytes revision;
    };
    const Case cases[] = {
        {"one table of 1.9 GB", pair.installed, testing::BuildRevisionFile(oneHuge)},
        {"fifteen tables of 1.9 GB", fifteenTables, testing::BuildRevisionFile(fifteenHuge)},
        {"a 1 GiB font of zeros", pair.installed, testing::BuildRevisionFile(zeroFont)},
    };
    for (const Case& c : cases) {
        Bytes revised = {1};
        EXPECT_EQ(ReviseInMemory(c.font, c.revision, revised), kStatusRevisionUnreadable) << c.what;
        EXPECT_TRUE(revised.empty()) << c.what;
    }
}

// A revised font is no larger than the installed font, the revision file
// and 64 KiB together: every other byte could only be zero fill. Larger ones
// are refused before anything they size is allocated.
TEST(ReviseInMemoryTest, RevisedFontIsBoundedByItsInputs) {
    const testing::FontPair pair = testing::StandardPair();
    const testing::RevisionSpec standard = testing::RevisionBetween(pair.installed, pair.vendorRevised);
    // "post" rebuilt as zeros of `length` bytes, moved after every other table.
    const auto zeroPost = [&](uint32_t length) {
        testing::RevisionSpec spec = standard;
        const uint32_t at = (standard.newFontLength + 3) / 4 * 4;
        for (testing::RevisionRecord& record : spec.records) {
            if (record.tag == "post") {
                record.hasPatch = true;
                record.copies.clear();
                record.inserts.clear();
                record.newOffset = at;
                record.newLength = length;
            }
        }
        spec.newFontLength = at + length;
        return spec;
    };
    const size_t revisionSize = testing::BuildRevisionFile(zeroPost(4)).size();
    const uint64_t bound = LargestRevisedFont(pair.installed.size(), revisionSize);
    const uint32_t at = (standard.newFontLength + 3) / 4 * 4;
    const auto lengthFor = [&](uint64_t fontLength) { return static_cast<uint32_t>(fontLength - at); };

    Bytes revised;
    RevisionFault fault = RevisionFault::TablesOverlap;
    ASSERT_EQ(ReviseInMemory(pair.installed, testing::BuildRevisionFile(zeroPost(lengthFor(bound))), revised, &fault),
              kStatusOk);
    EXPECT_EQ(revised.size(), bound);
    EXPECT_EQ(fault, RevisionFault::None);

    // One byte more, and the 1 GiB table of zeros with an empty patch block
    // that once gave a 1 GiB font (twice that in memory).
    for (const uint64_t fontLength : {bound + 1, uint64_t{1} << 30}) {
        revised = {1};
        EXPECT_EQ(ReviseInMemory(pair.installed, testing::BuildRevisionFile(zeroPost(lengthFor(fontLength))),
                                 revised, &fault),
                  kStatusRevisionUnreadable)
            << fontLength;
        EXPECT_EQ(fault, RevisionFault::FontTooLarge) << fontLength;
        EXPECT_TRUE(revised.empty()) << fontLength;
    }
}

// Fifteen tables of 200 MiB over one another: refused before any of them is
// allocated (it once took 3 GB before the overlap was seen).
TEST(ReviseInMemoryTest, OverlappingHugeTablesAreRefusedBeforeAllocation) {
    testing::SampleFontOptions allTags = testing::InstalledOptions();
    allTags.tags = {"BASE", "CFF ", "GPOS", "GSUB", "OS/2", "VORG", "cmap", "head",
                    "hhea", "hmtx", "maxp", "name", "post", "vhea", "vmtx"};
    const Bytes font = testing::SampleFont(allTags);
    testing::RevisionSpec spec = testing::RevisionBetween(font, font);
    for (testing::RevisionRecord& record : spec.records) {
        record.hasPatch = true;
        record.copies.clear();
        record.inserts.clear();
        record.newOffset = 256;
        record.newLength = 200u << 20;
    }
    spec.newFontLength = 256 + (200u << 20);
    Bytes revised = {1};
    RevisionFault fault = RevisionFault::None;
    EXPECT_EQ(ReviseInMemory(font, testing::BuildRevisionFile(spec), revised, &fault), kStatusRevisionUnreadable);
    EXPECT_EQ(fault, RevisionFault::FontTooLarge);
    EXPECT_TRUE(revised.empty());
}

// Layouts no sound font has. Each would give a font whose checksums do not
// hold (the first a whole-file sum other than 0xB1B0AFBA, since
// checkSumAdjustment would straddle two words); the revision file is refused
// as unreadable instead.
TEST(ReviseInMemoryTest, TablesOffTheirBoundariesOrOverlappingAreRefusedAsUnreadable) {
    const testing::FontPair pair = testing::StandardPair();
    const testing::RevisionSpec standard = testing::RevisionBetween(pair.installed, pair.vendorRevised);
    const auto recordFor = [](testing::RevisionSpec& spec, const std::string& tag) -> testing::RevisionRecord& {
        for (testing::RevisionRecord& record : spec.records) {
            if (record.tag == tag) {
                return record;
            }
        }
        throw std::invalid_argument("no record for " + tag);
    };
    const auto moved = [&](const std::string& tag, int32_t by) {
        testing::RevisionSpec spec = standard;
        recordFor(spec, tag).newOffset += static_cast<uint32_t>(by);
        return testing::BuildRevisionFile(spec);
    };
    // "hhea" carried unchanged: the record gives 4 bytes, but its installed
    // 41 bytes are what is placed, reaching over the start of "hmtx".
    testing::RevisionSpec carriedOver = standard;
    testing::RevisionRecord& hhea = recordFor(carriedOver, "hhea");
    hhea.hasPatch = false;
    hhea.inserts.clear();
    hhea.newLength = 4;
    hhea.newOffset = recordFor(carriedOver, "hmtx").newOffset - 8;

    struct Case {
        const char* what;
        Bytes revision;
    };
    const Case cases[] = {
        {"head 2 bytes off its boundary, within its own padding", moved("head", 2)},
        {"head 3 bytes off its boundary, over the next table", moved("head", 3)},
        {"head on a boundary, over the next table", moved("head", 4)},
        {"the first table over the end of the directory", moved("CFF ", -4)},
        {"a carried table over the next", testing::BuildRevisionFile(carriedOver)},
    };
    for (const Case& c : cases) {
        Bytes revised = {1};
        RevisionFault fault = RevisionFault::None;
        EXPECT_EQ(ReviseInMemory(pair.installed, c.revision, revised, &fault), kStatusRevisionUnreadable) << c.what;
        EXPECT_TRUE(fault == RevisionFault::TableOffBoundary || fault == RevisionFault::TablesOverlap) << c.what;
        EXPECT_TRUE(revised.empty()) << c.what;
    }
}

}  // namespace
}  // namespace kanafix::revise
