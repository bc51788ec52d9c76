// Record 13 carried from the installed font into the revised one, and the
// checksum passes over the revised image.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_fixture.h"
#include "otf/name_table.h"
#include "revise/font_source.h"
#include "revise/loaded_font.h"
#include "revise/serial_strings.h"

namespace kanafix::revise {
namespace {

using testing::Bytes;
using testing::NameEntry;
using testing::ProgressLog;
using testing::Text;
using testing::Utf16BE;

// A sample font whose name table holds `records`.
Bytes FontWithNames(const std::vector<NameEntry>& records, uint8_t seed = 1) {
    // The name table is swapped in the spec, before BuildFont, so the font is laid out around the
    // size of the new table.
    testing::SampleFontOptions options;
    options.contentSeed = seed;
    testing::FontSpec spec = testing::SampleFontSpec(options);
    for (testing::Table& table : spec.tables) {
        if (table.tag == "name") {
            table.bytes = testing::MakeNameTable(records);
        }
    }
    return testing::BuildFont(spec);
}

// Finds the 16-byte directory entry of `tag`; entries start after the 12-byte header. The span
// points into `font`, which must outlive it, and is empty when no entry has the tag.
std::span<const uint8_t> EntryOf(const Bytes& font, const std::string& tag) {
    const auto directory = testing::ReadDirectory(font);
    for (size_t i = 0; i < directory.size(); ++i) {
        if (directory[i].tag == tag) {
            return std::span<const uint8_t>(font).subspan(12 + 16 * i, 16);
        }
    }
    return {};
}

// Reads the serials of `installed` the way loading the font does: 1 when
// both were found.
int ReadSerials(LoadedFont& font, const Bytes& installed) {
    BytesFontSource source(installed);
    RevisionOutcome outcome;
    const RevisionStatus status = LoadFont(source, ProgressReporter("", nullptr, nullptr, 1, 0), font, outcome);
    // Missing serials are an accepted outcome here: the caller gets 0 and can still look at
    // whichever string reached font.serials. Any other failure fails the test.
    EXPECT_TRUE(status == kStatusOk || outcome.fault == RevisionFault::NoSerialStrings);
    return status == kStatusOk ? 1 : 0;
}

// The record 13 strings of the name table of one directory entry.
int ReadSerialStrings(const Bytes& font, std::span<const uint8_t> entry, uint8_t* mac, uint8_t* win) {
    // The conditions run left to right and stop at the first failure, so the size check guards the
    // four-byte tag comparison, and an entry other than name leaves the buffers alone. Callers
    // pass buffers of otf::kSerialSize bytes.
    otf::NameTableRecord name;
    return entry.size() == 16 && std::memcmp(entry.data(), "name", 4) == 0 &&
                   name.Init(otf::kKindNameTableRecord, entry, font) && name.Load(font) &&
                   name.GetSerialNumberTexts(mac, win)
               ? 1
               : 0;
}

TEST(ReadSerialStringsTest, CopiesBothStringsOfTheNameTable) {
    const Bytes font = testing::SampleFont(testing::InstalledOptions());
    uint8_t mac[otf::kSerialSize] = {};
    uint8_t win[otf::kSerialSize] = {};
    EXPECT_EQ(ReadSerialStrings(font, EntryOf(font, "head"), mac, win), 0);
    ASSERT_EQ(ReadSerialStrings(font, EntryOf(font, "name"), mac, win), 1);
    // Eight Macintosh bytes plus a terminating zero. The Windows string is 16 bytes of UTF-16BE,
    // so its zero is looked for at index 16.
    EXPECT_EQ(Bytes(mac, mac + 9), (Bytes{'S', 'N', '-', '0', '0', '0', '0', '1', 0}));
    const Bytes wide = Utf16BE("SN-00001");
    EXPECT_EQ(Bytes(win, win + wide.size()), wide);
    EXPECT_EQ(win[wide.size()], 0);
}

TEST(ReadSerialStringsTest, NeedsBothRecordsAndTakesTheFirstOfEach) {
    struct Case {
        const char* what;
        std::vector<NameEntry> records;
        int found;
        std::string mac;
        Bytes win;
    };
    // An entry lists platform, encoding, language, name ID and string. Success needs a Macintosh
    // record and a Windows record of language 0x409, yet a string found alone is still kept. In
    // the last case the 256-byte Macintosh string is over the limit and leaves mac empty, while
    // win still receives W.
    const Case cases[] = {
        {"no Windows record", {{1, 0, 0, 13, Text("MAC")}}, 0, "MAC", {}},
        {"Japanese Windows record only",
         {{1, 0, 0, 13, Text("MAC")}, {3, 1, 0x411, 13, Utf16BE("JA")}}, 0, "MAC", {}},
        {"two of each: the first ones",
         {{3, 1, 0x409, 13, Utf16BE("W1")},
          {1, 0, 0, 13, Text("M1")},
          {1, 0, 0, 13, Text("M2")},
          {3, 1, 0x409, 13, Utf16BE("W2")}},
         1, "M1", Utf16BE("W1")},
        {"an installed string longer than 255 bytes",
         {{1, 0, 0, 13, Bytes(256, 'x')}, {3, 1, 0x409, 13, Utf16BE("W")}}, 0, "", Utf16BE("W")},
    };
    for (const Case& c : cases) {
        LoadedFont font;
        EXPECT_EQ(ReadSerials(font, FontWithNames(c.records)), c.found) << c.what;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(font.serials.mac)), c.mac) << c.what;
        EXPECT_EQ(Bytes(font.serials.win, font.serials.win + c.win.size()), c.win) << c.what;
    }
}

// A revised image and the loaded installed font with its serials
// "SN-00001" (8 bytes; 16 bytes of UTF-16).
class SerialPassTest : public ::testing::Test {
protected:
    void UseRevised(const Bytes& revised) {
        // The installed font is loaded afresh on each call, so a test may call this in a loop. A
        // failed ASSERT ends only this helper, not the calling test.
        ASSERT_EQ(ReadSerials(installed, testing::SampleFont(testing::InstalledOptions())), 1);
        image = revised;
    }

    RevisionStatus Write(ProgressLog* log = nullptr) {
        return WriteSerialStrings(image, installed.serials.mac, installed.serials.win, Reporter(log));
    }

    RevisionStatus Adjust(ProgressLog* log = nullptr) {
        uint32_t imageWordSum = 0;
        return AdjustChecksum(image, Reporter(log), imageWordSum);
    }

    const Bytes& Image() const { return image; }

    ProgressReporter Reporter(ProgressLog* log) {
        // The last arguments, 3 and 1, make this the second of three equal shares. Step 65
        // therefore shows as 100/3 + 65/3 = 33 + 21 overall, each part rounded down on its own.
        return ProgressReporter(kPath, ProgressLog::Callback, log != nullptr ? log : &quiet, 3, 1);
    }

    const std::string kPath = "/fonts/N-QRZabc.otf";

    LoadedFont installed;
    Bytes image;
    ProgressLog quiet;
};

TEST_F(SerialPassTest, WritesTheInstalledStringsIntoEveryRecord13) {
    // Record lengths stay as they are, so the serial is cut or zero-filled to fit: 12 bytes take
    // the 8-byte string and four zeros, 14 bytes take the first 14 of the 16 UTF-16 bytes.
    // Platform 1 gets the Macintosh string, platforms 3 and 0 the UTF-16 one, also for language
    // 0x411. Name IDs 4 and 14 must stay untouched, even where the text looks like a serial.
    UseRevised(FontWithNames({
        {1, 0, 0, 4, Text("Torivane")},
        {1, 0, 0, 13, Text("SN-777777777")},          // 4 bytes longer
        {3, 1, 0x409, 13, Utf16BE("SN-7777")},        // 2 bytes shorter
        {3, 1, 0x411, 13, Utf16BE("SN-77777")},
        {0, 3, 0, 13, Utf16BE("SN-77777")},
        {1, 0, 0, 14, Text("SN-77777")},
    }, 2));
    ProgressLog log;
    ASSERT_EQ(Write(&log), kStatusOk);

    const Bytes& out = Image();
    const Bytes wide = Utf16BE("SN-00001");
    // The explicit length of 12 keeps the zeros after the text, which a plain C string would lose.
    EXPECT_EQ(testing::NameString(out, 1, 0, 0, 13), Text(std::string("SN-00001\0\0\0\0", 12)));
    EXPECT_EQ(testing::NameString(out, 3, 1, 0x409, 13), Bytes(wide.begin(), wide.end() - 2));
    EXPECT_EQ(testing::NameString(out, 3, 1, 0x411, 13), wide);
    EXPECT_EQ(testing::NameString(out, 0, 3, 0, 13), wide);
    EXPECT_EQ(testing::NameString(out, 1, 0, 0, 14), Text("SN-77777"));
    EXPECT_EQ(testing::NameString(out, 1, 0, 0, 4), Text("Torivane"));

    const Bytes name = testing::TableBytes(out, "name");
    // New strings change the table's sum, so its directory entry has to carry the recomputed
    // checksum.
    for (const auto& entry : testing::ReadDirectory(out)) {
        if (entry.tag == "name") {
            EXPECT_EQ(entry.checkSum, testing::Checksum(name.data(), name.size()));
        }
    }
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].current, 65);
    EXPECT_EQ(log.reports[0].overall, 33 + 21);
    EXPECT_EQ(log.reports[0].line1, "/fonts/N-QRZabc.otfの改訂をしています。");
    EXPECT_EQ(log.reports[0].line2, "N-QRZabcのファイルにシリアルナンバーを書き込んでいます。");
}

TEST_F(SerialPassTest, RecordLongerThanTheBuffersGetsTheStringThenZeros) {
    UseRevised(FontWithNames({{1, 0, 0, 13, Bytes(300, 'r')}, {3, 1, 0x409, 13, Bytes(300, 'r')}}));
    ASSERT_EQ(Write(), kStatusOk);
    Bytes mac = Text("SN-00001");
    // The rest of the 300 bytes must be zero; none of the old 'r' bytes may survive behind the
    // serial.
    mac.resize(300, 0);
    EXPECT_EQ(testing::NameString(Image(), 1, 0, 0, 13), mac);
    Bytes win = Utf16BE("SN-00001");
    win.resize(300, 0);
    EXPECT_EQ(testing::NameString(Image(), 3, 1, 0x409, 13), win);
}

TEST_F(SerialPassTest, StopAt65LeavesTheImageUnchanged) {
    UseRevised(testing::SampleFont(testing::RevisedOptions("SN-77777")));
    ProgressLog log;
    log.stopAt = 65;
    // Step 65 is reported before the first write, so a stop there returns with the image still
    // equal to a freshly built copy.
    EXPECT_EQ(Write(&log), kStatusStopped);
    EXPECT_EQ(Image(), testing::SampleFont(testing::RevisedOptions("SN-77777")));
}

TEST_F(SerialPassTest, NameTableMissingOrBrokenGives8) {
    const Bytes good = FontWithNames({{1, 0, 0, 13, Text("SN-77777")}});
    // The name entry has index 7 in the directory. Within an entry the checksum is at 4, the
    // offset at 8 and the length at 12.
    const size_t nameEntry = 12 + 16 * 7;
    const uint32_t nameOffset = testing::GetU32(good, nameEntry + 8);

    struct Case {
        const char* what;
        Bytes image;
    };
    std::vector<Case> cases;
    {
        Bytes image = good;
        image[nameEntry] = 'N';  // tag "Name"
        cases.push_back({"no name entry", image});
    }
    {
        Bytes image = good;
        // Forty 12-byte records after the 6-byte header would need 486 bytes.
        testing::SetU16(image, nameOffset + 2, 40);  // 40 records do not fit the table
        cases.push_back({"records past the table", image});
    }
    {
        Bytes image = good;
        testing::SetU16(image, nameOffset + 6 + 10, 0x7000);  // string offset past the table
        cases.push_back({"string past the table", image});
    }
    {
        Bytes image = good;
        testing::SetU32(image, nameEntry + 12, 4);  // shorter than the name table header
        cases.push_back({"table too short for its header", image});
    }
    {
        Bytes image = good;
        testing::SetU32(image, nameEntry + 8, static_cast<uint32_t>(image.size()) - 2);
        cases.push_back({"table past the image", image});
    }
    for (const Case& c : cases) {
        UseRevised(c.image);
        ProgressLog log;
        EXPECT_EQ(Write(&log), kStatusNoNameTable) << c.what;
        // The table is checked before step 65 is reported, so a failure leaves no report and an
        // untouched image.
        EXPECT_TRUE(log.reports.empty()) << c.what;
        EXPECT_EQ(Image(), c.image) << c.what;
    }
}

TEST_F(SerialPassTest, AdjustmentMakesTheFileSumTheMagicNumber) {
    // Sizes that are and are not multiples of 4: the last partial word counts
    // with zero bytes below it.
    for (size_t extra : {0, 1, 3}) {
        // This local hides the fixture's image until UseRevised copies it there.
        Bytes image = testing::SampleFont(testing::RevisedOptions("SN-77777"));
        image.resize(image.size() + extra, 0);
        // The added bytes belong to no table but count in the file sum. After a whole number of
        // words, one extra byte makes the last word 0xA7000000 and three make it 0x0000A700.
        if (extra > 0) {
            image.back() = 0xA7;
        }
        const size_t headEntry = 12 + 16 * 3;
        const uint32_t headOffset = testing::GetU32(image, headEntry + 8);
        testing::SetU32(image, headOffset + 8, 0x12345678);  // stale adjustment
        testing::SetU32(image, headEntry + 4, 0);            // stale checksum
        UseRevised(image);
        ProgressLog log;
        ASSERT_EQ(Adjust(&log), kStatusOk);
        EXPECT_EQ(testing::FileSum(Image()), 0xB1B0AFBAu) << extra;
        // The head checksum is defined with checkSumAdjustment taken as zero, so the field is
        // cleared in this copy before summing.
        Bytes head = testing::TableBytes(Image(), "head");
        testing::SetU32(head, 8, 0);
        EXPECT_EQ(testing::GetU32(Image(), headEntry + 4),
                  testing::Checksum(head.data(), head.size()));
        ASSERT_EQ(log.reports.size(), 1u);
        EXPECT_EQ(log.reports[0].current, 75);
        EXPECT_EQ(log.reports[0].overall, 33 + 25);
        EXPECT_EQ(log.reports[0].line2, "N-QRZabcのファイルにチェックサムを再計算しています。");
    }
}

TEST_F(SerialPassTest, StopAt75WritesTheHeadChecksumButNotTheAdjustment) {
    Bytes image = testing::SampleFont(testing::RevisedOptions("SN-77777"));
    const uint32_t headOffset = testing::GetU32(image, 12 + 16 * 3 + 8);
    testing::SetU32(image, headOffset + 8, 0x12345678);
    UseRevised(image);
    ProgressLog log;
    // The old adjustment is cleared before step 75 is reported and the final one is written after
    // it, so a stop in between leaves 0 instead of the stale value. Unlike a stop at 65, this one
    // leaves a changed image.
    log.stopAt = 75;
    EXPECT_EQ(Adjust(&log), kStatusStopped);
    EXPECT_EQ(testing::GetU32(Image(), headOffset + 8), 0u);
}

TEST_F(SerialPassTest, HeadMissingOrTooShortGives9AndChangesNothing) {
    const Bytes good = testing::SampleFont(testing::RevisedOptions("SN-77777"));
    const size_t headEntry = 12 + 16 * 3;
    Bytes noHead = good;
    noHead[headEntry] = 'H';
    Bytes shortHead = good;
    // checkSumAdjustment occupies bytes 8 to 11, so the table needs at least 12.
    testing::SetU32(shortHead, headEntry + 12, 10);  // no room for checkSumAdjustment
    for (const Bytes& image : {noHead, shortHead}) {
        UseRevised(image);
        ProgressLog log;
        EXPECT_EQ(Adjust(&log), kStatusNoHeadTable);
        // Unlike in the name pass, the step is reported before the missing table is returned as an
        // error, which is why a stop at 75 takes precedence below.
        EXPECT_EQ(log.Currents(), (std::vector<int>{75}));
        EXPECT_EQ(Image(), image);
        // A stop at 75 gives 6 instead.
        log.stopAt = 75;
        EXPECT_EQ(Adjust(&log), kStatusStopped);
    }
}

}  // namespace
}  // namespace kanafix::revise
