/*
 * Builds font images in memory and checks how the header, directory, head and name classes read
 * them. A table takes the same path throughout: DirectoryEntryAt picks its 16-byte entry, Init
 * checks that entry against the image and points the record at the table's bytes, and Load then
 * parses the fields of a head or name table. Records keep pointers into the image, so the font
 * must outlive them and must not be resized meanwhile. Refusal cases patch single fields at their
 * byte offsets in a valid font, or cut it short, so that one condition at a time is broken.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "otf/head_table.h"
#include "otf/name_table.h"
#include "otf/sfnt_header.h"
#include "otf/table_record.h"
#include "support/font_builder.h"

namespace kanafix::otf {
namespace {

using testing::Bytes;
using testing::NameEntry;
using testing::Text;
using testing::Utf16BE;

// The directory index of the first table with `tag`; -1 when absent.
int IndexOf(const Bytes& font, const std::string& tag) {
    const auto entries = testing::ReadDirectory(font);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].tag == tag) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A font holding a head table and a name table made of `records`.
Bytes FontWithNames(const std::vector<NameEntry>& records) {
    testing::FontSpec spec;
    spec.tables = {{"head", testing::MakeHeadTable(0x00010000)},
                   {"name", testing::MakeNameTable(records)}};
    return testing::BuildFont(spec);
}

// A font holding a head table and the given name table bytes.
Bytes FontWithNameTable(const Bytes& nameTable) {
    testing::FontSpec spec;
    spec.tables = {{"head", testing::MakeHeadTable(0x00010000)}, {"name", nameTable}};
    return testing::BuildFont(spec);
}

// Runs Init and then Load on the name table; Load is skipped when Init fails, and `loaded` is true
// only when both succeed. The record is returned either way, so a test can also query one that
// failed to load. Without a name table the index -1 becomes 0xFFFFFFFF, for which DirectoryEntryAt
// gives an empty entry.
std::unique_ptr<NameTableRecord> LoadName(const Bytes& font, bool* loaded) {
    auto record = std::make_unique<NameTableRecord>();
    const auto entry = DirectoryEntryAt(font, static_cast<uint32_t>(IndexOf(font, "name")));
    *loaded = record->Init(kKindNameTableRecord, entry, font) && record->Load(font);
    return record;
}
// The records view the font's bytes: a temporary font would leave them dangling.
std::unique_ptr<NameTableRecord> LoadName(Bytes&& font, bool* loaded) = delete;

// An entry lists platform, encoding, language, name ID and string bytes. The four fixed Macintosh
// records have one-letter strings that differ from the texts expected of the fifth, so taking the
// wrong record shows up in the result.
std::vector<NameEntry> FiveRecordsWithFifth(const NameEntry& fifth) {
    return {{1, 0, 0, 0, Text("c")}, {1, 0, 0, 1, Text("T")}, {1, 0, 0, 2, Text("R")},
            {1, 0, 0, 3, Text("U")}, fifth};
}

TEST(SfntHeaderTest, ParsesTheOffsetTableOfACffFont) {
    const Bytes font = testing::SampleFont();
    SfntHeader header;
    // A header that has not parsed anything is told apart by its kind; Parse sets it.
    EXPECT_EQ(header.kind, kKindUnset);
    ASSERT_TRUE(header.Parse(font));
    EXPECT_EQ(header.kind, kKindSfntHeader);
    EXPECT_EQ(header.flavour, 2);
    EXPECT_EQ(header.sfntVersion, kSignatureOtto);
    EXPECT_EQ(header.numTables, 9);
    // The three search fields are read straight from bytes 6, 8 and 10 of the image, so the
    // expected values do not pass through the parser under test.
    EXPECT_EQ(header.searchRange, testing::GetU16(font, 6));
    EXPECT_EQ(header.entrySelector, testing::GetU16(font, 8));
    EXPECT_EQ(header.rangeShift, testing::GetU16(font, 10));
}

TEST(SfntHeaderTest, RefusesOtherSignaturesAndShortImagesLeavingFieldsUnchanged) {
    const Bytes font = testing::SampleFont();
    struct Case {
        const char* what;
        Bytes image;
    };
    Bytes trueType = font;
    testing::SetU32(trueType, 0, 0x00010000);
    Bytes collection = font;
    testing::SetU32(collection, 0, 0x74746366);  // 'ttcf'
    const Case cases[] = {
        {"TrueType outlines", trueType},
        {"font collection", collection},
        {"shorter than the offset table", Bytes(font.begin(), font.begin() + 11)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        // A fresh header for each case makes the defaults visible: flavour stays -1 and numTables
        // 0 after a refusal.
        SfntHeader header;
        EXPECT_FALSE(header.Parse(c.image)) << c.what;
        // The kind is set even when Parse refuses the image, so it does not tell whether parsing
        // worked; the return value does.
        EXPECT_EQ(header.kind, kKindSfntHeader) << c.what;
        EXPECT_EQ(header.flavour, -1) << c.what;
        EXPECT_EQ(header.numTables, 0) << c.what;
    }
}

TEST(DirectoryEntryTest, GivesOnlyEntriesInsideTheImage) {
    const Bytes font = testing::SampleFont();
    // Entries of 16 bytes follow the 12-byte offset table, so entry 8, the last of nine, starts at
    // byte 140. The result is a view into the font and not a copy.
    EXPECT_EQ(DirectoryEntryAt(font, 8).data(), font.data() + 12 + 16 * 8);
    EXPECT_EQ(DirectoryEntryAt(font, 8).size(), 16u);
    // The cut image has 75 bytes. Entry 2 covers bytes 44 to 59 and is whole, while entry 3 would
    // need bytes 60 to 75 and lacks its last one. The header still announces nine tables, so the
    // refusal must come from the size of the image.
    const Bytes cut(font.begin(), font.begin() + 12 + 16 * 3 + 15);
    EXPECT_EQ(DirectoryEntryAt(cut, 2).size(), 16u);
    EXPECT_TRUE(DirectoryEntryAt(cut, 3).empty());
    // In 32 bits the end of this entry, 12 + 16 * 0xFFFFFFFF + 16, would wrap round to 12 and seem
    // to lie inside the image.
    EXPECT_TRUE(DirectoryEntryAt(cut, 0xFFFFFFFF).empty());
}

TEST(TableRecordTest, InitTakesTheDirectoryEntry) {
    const Bytes font = testing::SampleFont();
    const auto entries = testing::ReadDirectory(font);
    for (size_t i = 0; i < entries.size(); ++i) {
        TableRecord record;
        ASSERT_TRUE(record.Init(kKindInstalledTable, DirectoryEntryAt(font, static_cast<uint32_t>(i)), font));
        EXPECT_EQ(record.kind, kKindInstalledTable);
        // tagText is a zero-terminated string, while tag is compared as four raw bytes.
        EXPECT_EQ(std::string(record.tagText), entries[i].tag);
        EXPECT_EQ(std::memcmp(record.tag, entries[i].tag.data(), 4), 0);
        EXPECT_EQ(record.checkSum, entries[i].checkSum);
        EXPECT_EQ(record.offset, entries[i].offset);
        EXPECT_EQ(record.length, entries[i].length);
        // A length of 54, for example, gives 57 / 4 * 4 = 56, as integer division drops the
        // remainder.
        EXPECT_EQ(record.paddedLength, static_cast<int32_t>((entries[i].length + 3) / 4 * 4));
        EXPECT_EQ(record.data, font.data() + entries[i].offset);
        // In this font every table has its padding in the image, so the available length reaches
        // the padded length.
        EXPECT_EQ(record.availableLength, static_cast<uint32_t>(record.paddedLength));
    }
}

TEST(TableRecordTest, PaddedLengthOfFiveIsEightAndOfZeroIsZero) {
    testing::FontSpec spec;
    spec.tables = {{"CFF ", Bytes{1, 2, 3, 4, 5}}, {"post", Bytes{}}};
    const Bytes font = testing::BuildFont(spec);
    TableRecord five;
    TableRecord zero;
    ASSERT_TRUE(five.Init(kKindInstalledTable, DirectoryEntryAt(font, 0), font));
    ASSERT_TRUE(zero.Init(kKindInstalledTable, DirectoryEntryAt(font, 1), font));
    EXPECT_EQ(five.paddedLength, 8);
    EXPECT_EQ(zero.paddedLength, 0);
}

TEST(TableRecordTest, FinalTableMayLackOnlyItsPadding) {
    testing::FontSpec spec;
    spec.tables = {{"CFF ", Bytes{1, 2, 3, 4, 5, 6, 7}}, {"post", Bytes{9, 9, 9, 9, 9}}};
    // Without padding the image ends right after the fifth byte of the last table. paddedLength
    // still rounds to 8, but availableLength stops at the 5 bytes that can be read.
    spec.padLastTable = false;
    const Bytes font = testing::BuildFont(spec);
    TableRecord last;
    ASSERT_TRUE(last.Init(kKindInstalledTable, DirectoryEntryAt(font, 1), font));
    EXPECT_EQ(last.paddedLength, 8);
    EXPECT_EQ(last.availableLength, 5u);
}

TEST(TableRecordTest, TableOutsideTheImageIsRefused) {
    const Bytes font = testing::SampleFont();
    // This is the third directory entry, at byte 44. Its offset field lies 8 bytes in and its
    // length field 12 bytes in, which are the two values patched below.
    const size_t entry = 12 + 16 * 2;
    struct Case {
        const char* what;
        uint32_t offset;
        uint32_t length;
    };
    const uint32_t size = static_cast<uint32_t>(font.size());
    // The wrapping case adds up to 0x10 in 32 bits, which would look like a range near the start.
    // The last length would round up to 0x80000000, one more than the signed paddedLength can
    // hold. An empty table is refused too when it starts past the end.
    const Case cases[] = {
        {"runs one byte past the end", size - 10, 11},
        {"starts past the end", size + 4, 0},
        {"offset + length wraps 32 bits", 0xFFFFFFF0u, 0x20},
        {"length beyond what a table can hold", 0, 0x7FFFFFFD},
    };
    for (const Case& c : cases) {
        Bytes bad = font;
        testing::SetU32(bad, entry + 8, c.offset);
        testing::SetU32(bad, entry + 12, c.length);
        TableRecord record;
        EXPECT_FALSE(record.Init(kKindInstalledTable, DirectoryEntryAt(bad, 2), bad)) << c.what;
        // A refused record must not keep a pointer to bytes outside the image.
        EXPECT_EQ(record.data, nullptr) << c.what;
    }
    // Ending exactly at the end of the image is fine.
    Bytes edge = font;
    testing::SetU32(edge, entry + 8, size - 10);
    testing::SetU32(edge, entry + 12, 10);
    TableRecord record;
    EXPECT_TRUE(record.Init(kKindInstalledTable, DirectoryEntryAt(edge, 2), edge));
    // The image is the valid one from the line above; the entry is refused because its view is 15
    // bytes long, one short of a directory entry.
    EXPECT_FALSE(record.Init(kKindInstalledTable, std::span<const uint8_t>(edge.data() + 12, 15), edge));
}

TEST(HeadTableTest, LoadsEveryField) {
    // The revision is 16.16 fixed point, so 0x00028000 stands for 2.5.
    const Bytes font = testing::SampleFont({.fontRevision = 0x00028000});
    HeadTableRecord record;
    ASSERT_TRUE(record.Init(kKindHeadTableRecord, DirectoryEntryAt(font, static_cast<uint32_t>(IndexOf(font, "head"))), font));
    ASSERT_TRUE(record.Load(font));
    EXPECT_EQ(record.kind, kKindHeadTableRecord);
    const HeadTable& head = record.head;
    EXPECT_EQ(head.kind, kKindHeadTable);
    EXPECT_EQ(head.version, 0x00010000u);
    EXPECT_EQ(head.fontRevision, 0x00028000u);
    // The adjustment depends on the checksum of the whole font, so the expected value is read from
    // byte 8 of the table in the image and not written as a constant.
    EXPECT_EQ(head.checkSumAdjustment, testing::GetU32(testing::TableBytes(font, "head"), 8));
    EXPECT_EQ(head.magicNumber, 0x5F0F3CF5u);
    EXPECT_EQ(head.flags, 3);
    EXPECT_EQ(head.unitsPerEm, 1000);
    // The dates are compared as eight bytes in file order, which makes the check independent of
    // the host's byte order.
    const uint8_t created[8] = {0, 0, 0, 0, 0xC8, 0x5E, 0x4D, 0x80};
    EXPECT_EQ(std::memcmp(head.created, created, 8), 0);
    EXPECT_EQ(std::memcmp(head.modified, created, 8), 0);
    // Negative bounds show that the fields are read as signed: -50 is stored as 0xFFCE, which
    // would be 65486 if taken as unsigned.
    EXPECT_EQ(head.xMin, -50);
    EXPECT_EQ(head.yMin, -120);
    EXPECT_EQ(head.xMax, 1000);
    EXPECT_EQ(head.yMax, 880);
    EXPECT_EQ(head.macStyle, 0);
    EXPECT_EQ(head.lowestRecPPEM, 8);
    EXPECT_EQ(head.fontDirectionHint, 2);
    EXPECT_EQ(head.indexToLocFormat, 0);
    EXPECT_EQ(head.glyphDataFormat, 0);
}

TEST(HeadTableTest, ShortHeadTableIsRefused) {
    Bytes head = testing::MakeHeadTable(0x00010000);
    // A head table has 54 bytes. With 53 the table still lies inside the image, so Init accepts
    // it, and it is Load that must notice the lacking byte.
    head.resize(53);
    testing::FontSpec spec;
    spec.tables = {{"head", head}};
    const Bytes font = testing::BuildFont(spec);
    HeadTableRecord record;
    ASSERT_TRUE(record.Init(kKindHeadTableRecord, DirectoryEntryAt(font, 0), font));
    EXPECT_FALSE(record.Load(font));
}

TEST(NameTableTest, SampleFontGivesFifthTextAndSerialPair) {
    const Bytes font = testing::SampleFont({.fifthText = "Torivane Std", .serial = "SN-42"});
    bool loaded = false;
    const auto record = LoadName(font, &loaded);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(record->kind, kKindNameTableRecord);
    const NameTable& table = record->nameTable;
    EXPECT_EQ(table.kind, kKindNameTable);
    EXPECT_EQ(table.format(), 0);
    ASSERT_EQ(table.count(), 8);
    ASSERT_EQ(table.Records().size(), 8u);
    // The strings start after the 6-byte table header and eight records of 12 bytes, at byte 102.
    EXPECT_EQ(table.stringOffset(), 6 + 12 * 8);
    const NameRecord& win = table.Records()[7];
    EXPECT_EQ(win.kind, kKindNameRecord);
    EXPECT_EQ(win.platformID, 3);
    EXPECT_EQ(win.encodingID, 1);
    EXPECT_EQ(win.languageID, 0x409);
    EXPECT_EQ(win.nameID, 13);
    // The length counts bytes and not characters: the five characters of "SN-42" take 10 bytes in
    // UTF-16.
    EXPECT_EQ(win.length, 10);

    char fifth[256];
    ASSERT_TRUE(record->GetFifthRecordText(fifth));
    EXPECT_STREQ(fifth, "Torivane Std");

    // The buffers start zeroed, and the checks below include one byte past each text, which must
    // be zero. The Windows text is handed over as the UTF-16BE bytes of the font, without
    // conversion.
    uint8_t mac[kSerialSize] = {};
    uint8_t winText[kSerialSize] = {};
    ASSERT_TRUE(record->GetSerialNumberTexts(mac, winText));
    EXPECT_EQ(Bytes(mac, mac + 6), Text(std::string("SN-42") + '\0'));
    EXPECT_EQ(Bytes(winText, winText + 11), [] {
        Bytes expected = Utf16BE("SN-42");
        expected.push_back(0);
        return expected;
    }());
}

TEST(NameTableTest, FifthRecordText) {
    struct Case {
        const char* what;
        std::vector<NameEntry> records;
        bool found;
        std::string text;
    };
    // The output holds 256 bytes with the closing zero, so 255 characters fit and 256 do not. Text
    // that is too long is refused and not cut. Since text ends at its first zero, the UTF-16BE
    // string 00 41 00 42 00 43 counts as empty, and empty text means not found. The explicit
    // length 4 keeps the zero inside "AB\0C".
    const Case cases[] = {
        {"Macintosh Roman name", FiveRecordsWithFifth({1, 0, 0, 4, Text("ABC")}), true, "ABC"},
        {"text stops at its first zero byte", FiveRecordsWithFifth({1, 0, 0, 4, Text(std::string("AB\0C", 4))}), true, "AB"},
        {"Windows record starts with a zero byte", FiveRecordsWithFifth({3, 1, 0x409, 4, Utf16BE("ABC")}), false, ""},
        {"empty string", FiveRecordsWithFifth({1, 0, 0, 4, {}}), false, ""},
        {"255 bytes fit", FiveRecordsWithFifth({1, 0, 0, 4, Text(std::string(255, 'x'))}), true, std::string(255, 'x')},
        {"256 bytes do not", FiveRecordsWithFifth({1, 0, 0, 4, Text(std::string(256, 'x'))}), false, ""},
        {"300 bytes do not", FiveRecordsWithFifth({1, 0, 0, 4, Text(std::string(300, 'x'))}), false, ""},
        {"only four records", {{1, 0, 0, 0, Text("a")}, {1, 0, 0, 1, Text("b")}, {1, 0, 0, 2, Text("c")}, {1, 0, 0, 3, Text("d")}}, false, ""},
        {"no records", {}, false, ""},
    };
    for (const Case& c : cases) {
        bool loaded = false;
        const Bytes font = FontWithNames(c.records);  // the records view its bytes
        const auto record = LoadName(font, &loaded);
        ASSERT_TRUE(loaded) << c.what;
        char out[256];
        // Filling the buffer with a mark that no case expects as text lets the check below tell an
        // untouched output from one that was set to an empty string.
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(record->GetFifthRecordText(out), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(std::string(out), c.text) << c.what;
        } else {
            EXPECT_EQ(out[0], '#') << c.what << ": output left untouched";
        }
    }
}

TEST(NameTableTest, LongStringsAreHeldWholeAndZeroLengthHasNoText) {
    std::string longText(400, 'L');
    // A repeating alphabet, unlike 400 equal letters, would expose a string that starts at the
    // wrong byte.
    for (size_t i = 0; i < longText.size(); ++i) {
        longText[i] = static_cast<char>('A' + i % 26);
    }
    std::vector<NameEntry> records = testing::StandardNameRecords("Torivane", "SN-1");
    // 400 bytes are more than GetFifthRecordText can return, but that limit belongs to its output
    // buffer; the record itself views the whole string.
    records[0].bytes = Text(longText);  // a long copyright string
    records[2].bytes = {};
    bool loaded = false;
    const Bytes font = FontWithNames(records);  // the records view its bytes
    const auto record = LoadName(font, &loaded);
    ASSERT_TRUE(loaded);
    const NameRecord& copyright = record->nameTable.Records()[0];
    EXPECT_EQ(copyright.length, 400);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copyright.text.data()), copyright.text.size()), longText);
    const NameRecord& empty = record->nameTable.Records()[2];
    EXPECT_EQ(empty.length, 0);
    EXPECT_TRUE(empty.text.empty());
    char fifth[256];
    // The long and the empty string belong to other records and must not disturb this lookup.
    EXPECT_TRUE(record->GetFifthRecordText(fifth));
}

TEST(NameTableTest, RecordsOrStringsPastTheTableMakeItUnusable) {
    const Bytes good = testing::MakeNameTable(testing::StandardNameRecords("Torivane", "SN-1"));
    // The eighth and last record starts at byte 90, and its length field lies 8 bytes in. In the
    // table header the count is at byte 2 and the start of the string storage at byte 4.
    const size_t lastRecord = 6 + 12 * 7;
    struct Case {
        const char* what;
        Bytes table;
    };
    Bytes tooManyRecords = good;
    // Sixty records would need 6 + 12 * 60 = 726 bytes for the header and records alone.
    testing::SetU16(tooManyRecords, 2, 60);
    Bytes stringPastEnd = good;
    testing::SetU16(stringPastEnd, lastRecord + 8, 11);  // 10 bytes stored
    Bytes storagePastEnd = good;
    testing::SetU16(storagePastEnd, 4, 0xFFF0);
    const Case cases[] = {
        {"count larger than the records present", tooManyRecords},
        {"string runs one byte past the table", stringPastEnd},
        {"string storage beyond the table", storagePastEnd},
        {"shorter than the table header", Bytes{0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starting from true shows that the false checked below was really set by LoadName.
        bool loaded = true;
        const Bytes font = FontWithNameTable(c.table);  // the records view its bytes
        const auto record = LoadName(font, &loaded);
        EXPECT_FALSE(loaded) << c.what;
        char fifth[256];
        // The getter may still be called after a failed load and reports that there is no text.
        EXPECT_FALSE(record->GetFifthRecordText(fifth)) << c.what;
    }
}

TEST(NameTableTest, NameTableAtTheUnpaddedEndOfTheFileLoads) {
    testing::FontSpec spec;
    spec.tables = {{"head", testing::MakeHeadTable(0x00010000)},
                   {"name", testing::MakeNameTable(testing::StandardNameRecords("Torivane", "SN-123"))}};
    spec.padLastTable = false;
    const Bytes font = testing::BuildFont(spec);
    // Confirms that the image really ends off a four-byte boundary. Changing the names could make
    // the table length a multiple of four, and the test would then no longer cover an unpadded
    // end.
    ASSERT_NE(font.size() % 4, 0u);
    bool loaded = false;
    const auto record = LoadName(font, &loaded);
    ASSERT_TRUE(loaded);
    char fifth[256];
    ASSERT_TRUE(record->GetFifthRecordText(fifth));
    EXPECT_STREQ(fifth, "Torivane");
}

TEST(NameTableTest, SerialNumberTexts) {
    // The lookup is for name ID 13, and a record must also match in platform and language: the
    // Japanese record differs from the accepted Windows one only in language 0x411 instead of
    // 0x409.
    const NameEntry macSerial{1, 0, 0, 13, Text("MAC-1")};
    const NameEntry macSecond{1, 0, 0, 13, Text("MAC-2")};
    const NameEntry winSerial{3, 1, 0x409, 13, Utf16BE("WIN")};
    const NameEntry japanese{3, 1, 0x411, 13, Utf16BE("JPN")};
    // At 256 bytes this is one more than a serial buffer holds.
    const NameEntry macTooLong{1, 0, 0, 13, Text(std::string(256, 'm'))};
    struct Case {
        const char* what;
        std::vector<NameEntry> records;
        bool both;
        Bytes mac;
        Bytes win;
    };
    // The first matching record decides. When it is too long, the search does not go on to a later
    // one that would fit, so that side stays empty. The two sides are independent: one found text
    // is still copied out when the result is false.
    const Case cases[] = {
        {"both present", {macSerial, winSerial}, true, Text("MAC-1"), Utf16BE("WIN")},
        {"the first of two Macintosh records", {macSerial, macSecond, winSerial}, true, Text("MAC-1"), Utf16BE("WIN")},
        {"Japanese-language record is not taken", {macSerial, japanese}, false, Text("MAC-1"), {}},
        {"Windows only", {winSerial}, false, {}, Utf16BE("WIN")},
        {"a string too long for the buffer counts as missing", {macTooLong, macSerial, winSerial}, false, {}, Utf16BE("WIN")},
        {"none", {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        bool loaded = false;
        const Bytes font = FontWithNames(c.records);  // the records view its bytes
        const auto record = LoadName(font, &loaded);
        ASSERT_TRUE(loaded) << c.what;
        uint8_t mac[kSerialSize] = {};
        uint8_t win[kSerialSize] = {};
        EXPECT_EQ(record->GetSerialNumberTexts(mac, win), c.both) << c.what;
        // Padding the expected text with zeros to the full buffer size also catches stray bytes
        // written behind the text.
        Bytes expectedMac = c.mac;
        expectedMac.resize(kSerialSize, 0);
        Bytes expectedWin = c.win;
        expectedWin.resize(kSerialSize, 0);
        EXPECT_EQ(Bytes(mac, mac + kSerialSize), expectedMac) << c.what;
        EXPECT_EQ(Bytes(win, win + kSerialSize), expectedWin) << c.what;
    }
}

TEST(NameTableTest, SerialOfExactly255BytesIsCopiedWhole) {
    // 255 bytes fill the buffer to its last byte, leaving no room for a closing zero. Code that
    // reads a serial must therefore stop at kSerialSize and not rely on finding a zero. The
    // Windows side gets the same odd number of bytes, which shows that they are copied as bytes
    // and not as pairs.
    const std::string serial(255, 's');
    bool loaded = false;
    const Bytes font = FontWithNames({{1, 0, 0, 13, Text(serial)}, {3, 1, 0x409, 13, Text(serial)}});
    const auto record = LoadName(font, &loaded);
    ASSERT_TRUE(loaded);
    uint8_t mac[kSerialSize] = {};
    uint8_t win[kSerialSize] = {};
    ASSERT_TRUE(record->GetSerialNumberTexts(mac, win));
    EXPECT_EQ(Bytes(mac, mac + kSerialSize), Text(serial));
    EXPECT_EQ(Bytes(win, win + kSerialSize), Text(serial));
}

}  // namespace
}  // namespace kanafix::otf
