/*
 * Checks how FontView reads a font's table directory and how NameTable reads the records and
 * strings of a name table, on bytes that the support code builds in memory. Refusal comes in two
 * stages: Parse, or ParseDirectory when just the start of a file is at hand, reports what keeps
 * the bytes from being read; CheckLayout or CheckStrings then reports what can be read but lies in
 * the wrong place. The malformed cases follow that split and name the fault expected from each
 * stage.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "otf/font_view.h"
#include "otf/limits.h"
#include "otf/name_table.h"
#include "support/font_builder.h"

namespace kanafix::otf {
namespace {

using testing::Bytes;
using testing::Text;

// Position of field `field` (4: checkSum, 8: offset, 12: length) of
// directory entry `slot`.
size_t EntryField(size_t slot, size_t field) {
    // The directory follows the 12-byte offset table and an entry takes 16 bytes, so the offset of
    // slot 3 is at 12 + 48 + 8 = 68. Field 0 gives the tag.
    return 12 + 16 * slot + field;
}

TEST(FontViewTest, GivesTheOffsetTableAndEachTableByTagInDirectoryOrder) {
    const Bytes font = testing::SampleFont();
    FontView view;
    ASSERT_TRUE(view.Parse(font)) << FaultName(view.fault());
    EXPECT_EQ(view.header().sfntVersion, 0x4F54544Fu);
    EXPECT_EQ(view.header().numTables, 9u);

    const auto expected = testing::ReadDirectory(font);
    ASSERT_EQ(view.Records().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const TableRecord& entry = view.Records()[i];
        EXPECT_EQ(std::string(entry.tag, entry.tag + 4), expected[i].tag);
        EXPECT_EQ(entry.offset, expected[i].offset);
        EXPECT_EQ(entry.length, expected[i].length);
        EXPECT_EQ(entry.checkSum, expected[i].checkSum);
        EXPECT_EQ(entry.directorySlot, i);
        EXPECT_EQ(entry.EntryPosition(), 12u + 16u * i);
    }
    // Starts as null so that the check below proves Find filled it in. This form of Find returns
    // the table's bytes and hands the record back through the pointer.
    const TableRecord* name = nullptr;
    const std::span<const uint8_t> bytes = view.Find("name", &name);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), testing::TableBytes(font, "name"));
    // An absent tag gives a null record from the short form and an empty span from the long one,
    // which also accepts null when the caller has no use for the record.
    EXPECT_EQ(view.Find("glyf"), nullptr);
    EXPECT_TRUE(view.Find("glyf", nullptr).empty());
    EXPECT_EQ(view.CheckLayout(), Fault::None);
}

// The first table of two with the same tag is the one found.
TEST(FontViewTest, FindGivesTheFirstOfTwoTablesWithOneTag) {
    testing::FontSpec spec;
    spec.tables = {{"head", testing::MakeHeadTable(1)}, {"head", testing::MakeHeadTable(2)}};
    const Bytes font = testing::BuildFont(spec);
    FontView view;
    ASSERT_TRUE(view.Parse(font));
    // Both entries carry the same tag, so the slot is what tells which one was found.
    EXPECT_EQ(view.Find("head")->directorySlot, 0);
}

// One way to damage the sample font. At most one of the two faults is set: a font that Parse
// refuses has no layout fault of its own.
struct MalformedCase {
    const char* what;
    std::function<void(Bytes&)> change;
    Fault parseFault;   // None: parses, the layout check refuses
    Fault layoutFault;
    int faultSlot;      // directory slot of faultEntry(), -1 when none
};

TEST(FontViewTest, RefusesMalformedDirectoriesWithTheirReason) {
    // Slots of the sample font: 0 'CFF ', 1 'OS/2', ... 8 'post' (last in the file).
    const MalformedCase cases[] = {
        {"signature 00 01 00 00", [](Bytes& f) { testing::SetU32(f, 0, 0x00010000); }, Fault::NotCff,
         Fault::None, -1},
        {"signature ttcf", [](Bytes& f) { std::memcpy(f.data(), "ttcf", 4); }, Fault::NotCff, Fault::None, -1},
        {"shorter than the offset table", [](Bytes& f) { f.resize(11); }, Fault::TooShort, Fault::None, -1},
        {"directory past the end", [](Bytes& f) { f.resize(12 + 16 * 9 - 1); }, Fault::DirectoryPastEnd,
         Fault::None, -1},
        {"count too large", [](Bytes& f) { testing::SetU16(f, 4, 0xFFFF); }, Fault::DirectoryPastEnd,
         Fault::None, -1},
        {"table past the end", [](Bytes& f) { testing::SetU32(f, EntryField(3, 8), static_cast<uint32_t>(f.size())); },
         Fault::TablePastEnd, Fault::None, 3},
        {"offset + length wraps 32 bits",
         [](Bytes& f) {
             // 0xFFFFFFF0 + 0x20 is 0x100000010, which cut to 32 bits is 16, a position inside the
             // file. The end must therefore be computed in more than 32 bits for this entry to be
             // refused.
             testing::SetU32(f, EntryField(2, 8), 0xFFFFFFF0);
             testing::SetU32(f, EntryField(2, 12), 0x20);
         },
         Fault::TablePastEnd, Fault::None, 2},
        {"too long to pad", [](Bytes& f) { testing::SetU32(f, EntryField(1, 12), kLongestTable + 1); },
         Fault::TablePastEnd, Fault::None, 1},
        {"last table's padding missing (accepted)",
         [](Bytes& f) {
             // The length is set before the byte is dropped because it is derived from the old
             // size. With a size of 1000 and an offset of 960 it becomes 39, and the table then
             // ends exactly at the new size, 999.
             testing::SetU32(f, EntryField(8, 12), static_cast<uint32_t>(f.size() - testing::GetU32(f, EntryField(8, 8)) - 1));
             f.pop_back();
         },
         Fault::None, Fault::None, -1},
        {"bad tag", [](Bytes& f) { f[EntryField(4, 0) + 2] = 0x1F; }, Fault::None, Fault::BadTag, 4},
        {"misaligned", [](Bytes& f) { testing::SetU32(f, EntryField(5, 8), testing::GetU32(f, EntryField(5, 8)) + 1); },
         Fault::None, Fault::Misaligned, 5},
        {"over the directory", [](Bytes& f) { testing::SetU32(f, EntryField(6, 8), 12 + 16 * 8); }, Fault::None,
         Fault::Overlap, 6},
        {"over another table",
         [](Bytes& f) { testing::SetU32(f, EntryField(7, 8), testing::GetU32(f, EntryField(6, 8))); },
         Fault::None, Fault::Overlap, 7},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes font = testing::SampleFont();
        c.change(font);
        FontView view;
        EXPECT_EQ(view.Parse(font), c.parseFault == Fault::None);
        EXPECT_EQ(view.fault(), c.parseFault) << FaultName(view.fault());
        if (c.parseFault == Fault::None) {
            EXPECT_EQ(view.CheckLayout(), c.layoutFault) << FaultName(view.CheckLayout());
        } else {
            // After a failed parse the layout check repeats the parse fault, so a caller who asks
            // only CheckLayout still gets the reason.
            EXPECT_EQ(view.CheckLayout(), c.parseFault);
        }
        if (c.faultSlot >= 0) {
            EXPECT_EQ(view.faultEntry().directorySlot, static_cast<int32_t>(c.faultSlot));
            // The entry's tag is given even for a table outside the file.
            const auto directory = testing::ReadDirectory(testing::SampleFont());
            // The bad tag case overwrites a byte of the tag itself, so its entry cannot match the
            // undamaged sample's directory.
            if (c.layoutFault != Fault::BadTag) {
                EXPECT_EQ(std::string(view.faultEntry().tag, view.faultEntry().tag + 4),
                          directory[static_cast<size_t>(c.faultSlot)].tag);
            }
        }
        // A fault in slot 3 leaves slots 0 to 2, so the number of records equals the failing slot.
        // Layout faults are left out, as they come after a parse that read the whole directory.
        if (c.parseFault == Fault::TablePastEnd) {
            // The entries before the failing one stay readable.
            EXPECT_EQ(view.Records().size(), static_cast<size_t>(c.faultSlot));
        }
    }
}

// Empty tables hold no bytes: they may lie anywhere inside the file.
TEST(FontViewTest, EmptyTablesAreNeverMisplaced) {
    Bytes font = testing::SampleFont();
    // Offset 13 is off the 4-byte boundary and inside the directory, so with any length above 0
    // this entry would be refused on both counts.
    testing::SetU32(font, EntryField(2, 8), 13);
    testing::SetU32(font, EntryField(2, 12), 0);
    FontView view;
    ASSERT_TRUE(view.Parse(font));
    EXPECT_EQ(view.CheckLayout(), Fault::None);
}

TEST(FontViewTest, TooLargeFileIsRefusedBeforeAnythingIsRead) {
    const Bytes start = testing::SampleFont();
    FontView view;
    // The file's size is passed apart from its bytes, so the limit is tested without a buffer that
    // large. The limit itself is still accepted, and the same view parses again after a refusal.
    EXPECT_FALSE(view.ParseDirectory(start, kLargestFile + 1));
    EXPECT_EQ(view.fault(), Fault::TooLarge);
    EXPECT_TRUE(view.ParseDirectory(start, kLargestFile));
}

// From the start of a file: the tables are checked against the whole
// file's size, and none of their bytes is available.
TEST(FontViewTest, ParsesTheDirectoryFromTheStartOfAFile) {
    const Bytes font = testing::SampleFont();
    FontView whole;
    ASSERT_TRUE(whole.Parse(font));
    const size_t headerSize = static_cast<size_t>(FontView::HeaderSize(whole.header().numTables));
    const std::span<const uint8_t> start(font.data(), headerSize);

    FontView view;
    ASSERT_TRUE(view.ParseDirectory(start, font.size()));
    ASSERT_EQ(view.Records().size(), whole.Records().size());
    EXPECT_EQ(view.Find("head")->offset, whole.Find("head")->offset);
    // The entry is known but its bytes lie beyond the span that was given, so the result is empty
    // rather than a span past the buffer.
    EXPECT_TRUE(view.Table(*view.Find("head")).empty());

    // One byte short of the directory fails although the stated file size is large enough: the
    // directory must be wholly within the bytes given.
    EXPECT_FALSE(view.ParseDirectory(start.first(headerSize - 1), font.size()));
    EXPECT_EQ(view.fault(), Fault::DirectoryPastEnd);
    // Eight bytes are more than the 3 that padding to a 4-byte boundary can take, so the cut
    // reaches into the last table and not just its padding.
    EXPECT_FALSE(view.ParseDirectory(start, font.size() - 8));
    EXPECT_EQ(view.fault(), Fault::TablePastEnd);
}

// A count of zero is no fault: the parse succeeds and a lookup in the empty directory gives null.
TEST(FontViewTest, ZeroTablesParse) {
    testing::FontSpec spec;
    const Bytes font = testing::BuildFont(spec);
    FontView view;
    ASSERT_TRUE(view.Parse(font));
    EXPECT_TRUE(view.Records().empty());
    EXPECT_EQ(view.Find("head"), nullptr);
}

TEST(NameViewTest, GivesEachRecordAndWhereItsStringLies) {
    const Bytes table = testing::MakeNameTable(
        {{1, 0, 0, 13, Text("SN-1")}, {3, 1, 0x409, 13, testing::Utf16BE("SN-1")}, {1, 0, 0, 4, Text("T")}});
    NameTable view;
    ASSERT_TRUE(view.Parse(table));
    ASSERT_EQ(view.Records().size(), 3u);
    EXPECT_EQ(view.count(), 3u);
    EXPECT_EQ(view.CheckStrings(), Fault::None);
    // Name id 13 is in the first two records, so platform, encoding and language have to match as
    // well to reach the second one.
    const NameRecord* win = view.FindFirst(kWindowsPlatform, kWindowsUnicodeEncoding, kWindowsEnglishUs, kSerialNameId);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->stringStart, uint32_t{view.stringOffset()} + win->offset);
    const std::span<const uint8_t> text = view.String(*win);
    EXPECT_EQ(Bytes(text.begin(), text.end()), testing::Utf16BE("SN-1"));
    // The string is a view into the table and not a copy, so the table's bytes must outlive it.
    EXPECT_EQ(text.data(), table.data() + win->stringStart);
    EXPECT_EQ(view.FindFirst(kMacPlatform, kMacRomanEncoding, kMacEnglish, 1), nullptr);
}

TEST(NameViewTest, RecordsOrStringsOutOfTheTableHaveTheirReason) {
    const Bytes good = testing::MakeNameTable({{1, 0, 0, 13, Text("SN")}, {1, 0, 0, 4, Text("Name")}});
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        Fault parseFault;
        Fault stringFault;
        size_t stringIndex;
    };
    // A name table has a 6-byte header and 12-byte records, with the string's length at 8 and its
    // offset at 10 in a record. The second record's offset is thus at 6 + 12 + 10 = 28, and 200
    // records would need 2406 bytes. A bad storage offset moves both strings out, and the first
    // record is the one reported.
    const Case cases[] = {
        {"header cut", [](Bytes& t) { t.resize(5); }, Fault::NameHeaderShort, Fault::None, 0},
        {"records past the table", [](Bytes& t) { testing::SetU16(t, 2, 200); }, Fault::NameRecordsPastEnd,
         Fault::None, 0},
        {"string offset past the storage", [](Bytes& t) { testing::SetU16(t, 6 + 12 + 10, 0xFFFF); }, Fault::None,
         Fault::NameStringPastEnd, 1},
        {"string length past the storage", [](Bytes& t) { testing::SetU16(t, 6 + 8, 0xFFFF); }, Fault::None,
         Fault::NameStringPastEnd, 0},
        {"storage offset past the table", [](Bytes& t) { testing::SetU16(t, 4, 0xFFFF); }, Fault::None,
         Fault::NameStringPastEnd, 0},
        {"well-formed", [](Bytes&) {}, Fault::None, Fault::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes table = good;
        c.change(table);
        NameTable view;
        EXPECT_EQ(view.Parse(table), c.parseFault == Fault::None);
        EXPECT_EQ(view.fault(), c.parseFault);
        if (c.parseFault != Fault::None) {
            EXPECT_TRUE(view.Records().empty());
            continue;
        }
        // 99 is no index of this table, so a check that reports a fault without setting the index
        // is noticed.
        size_t index = 99;
        EXPECT_EQ(view.CheckStrings(&index), c.stringFault);
        if (c.stringFault != Fault::None) {
            EXPECT_EQ(index, c.stringIndex);
            // A record whose string lies outside stays in the list, marked as such, and asking for
            // its string gives an empty span.
            EXPECT_FALSE(view.Records()[index].stringInside);
            EXPECT_TRUE(view.String(view.Records()[index]).empty());
        }
    }
}

}  // namespace
}  // namespace kanafix::otf
