// Builds revision files between fonts made by the test builders and checks,
// through the engine's in-memory revision, that OLD + revision gives NEW
// with OLD's serial, byte for byte. The expected font is laid out by the
// test builder itself (checksums and checkSumAdjustment included), not by
// the code under test.
#include "revise/revision_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "revise/revise_in_memory.h"
#include "revise/revision_file.h"
#include "support/font_builder.h"

namespace kanafix::revise {
namespace {

using testing::Bytes;
using testing::NameEntry;
using testing::Text;
using testing::Utf16BE;

// Sorted by byte value, capitals before small letters. BaseFont adds its tables in this order, so
// it is also the directory order, with "vmtx" last. "CFF " needs its trailing space, since tags
// are four characters.
const char* const kAllTags[] = {"BASE", "CFF ", "GPOS", "GSUB", "OS/2", "VORG", "cmap", "head",
                                "hhea", "hmtx", "maxp", "name", "post", "vhea", "vmtx"};

// Makes one generator call per byte and keeps the low 8 bits, so the size asked for also decides
// what later draws from the same generator return.
Bytes RandomBytes(std::mt19937& generator, size_t size) {
    Bytes bytes(size);
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(generator());
    }
    return bytes;
}

// A font as tables plus its name records, so that the same font can be laid
// out again with another serial in its record 13 strings.
struct TestFont {
    std::vector<testing::Table> tables;  // directory order; "name" is made from `names`
    std::vector<NameEntry> names;
    std::vector<size_t> fileOrder;
    bool padLastTable = true;

    // The tag must be present, because the search result is dereferenced without a check. The
    // reference is good until `tables` is resized or reassigned; after a shuffle it refers to
    // whichever table now sits in that position.
    testing::Table& Find(const std::string& tag) {
        return *std::find_if(tables.begin(), tables.end(),
                             [&](const testing::Table& t) { return t.tag == tag; });
    }

    // With `serials`, every record 13 takes the Macintosh (platform 1) or the
    // Windows serial, cut or zero-padded to the record's own length.
    Bytes Build(const std::optional<std::pair<Bytes, Bytes>>& serials = std::nullopt) const {
        testing::FontSpec spec;
        spec.fileOrder = fileOrder;
        spec.padLastTable = padLastTable;
        // A copy, so that laying the font out with other serials leaves `names`, and with it later
        // builds and Serials(), unchanged.
        std::vector<NameEntry> records = names;
        if (serials) {
            for (NameEntry& record : records) {
                if (record.nameID == 13) {
                    // Only the platform decides here, not encoding or language: any record 13
                    // outside platform 1 gets the Windows serial.
                    Bytes serial = record.platformID == 1 ? serials->first : serials->second;
                    // The record's length wins over the serial's. A 4-byte record keeps the first
                    // 4 bytes of a 17-byte serial; a 37-byte record gets all 17 and then 20 zero
                    // bytes.
                    serial.resize(record.bytes.size(), 0);
                    record.bytes = serial;
                }
            }
        }
        for (const testing::Table& table : tables) {
            // The bytes stored in `tables` for "name" are ignored and the table is made from the
            // records. A test that wants another name table must edit `names`.
            spec.tables.push_back(table.tag == "name"
                                      ? testing::Table{"name", testing::MakeNameTable(records)}
                                      : table);
        }
        return testing::BuildFont(spec);
    }

    // The first (1,0,0,13) and (3,1,0x409,13) strings, as the engine reads them.
    std::pair<Bytes, Bytes> Serials() const {
        // The first match of each kind wins and later ones are passed over. A kind that is not
        // found stays empty, and Build would then fill its records with zeros.
        std::pair<Bytes, Bytes> serials;
        bool mac = false;
        bool win = false;
        for (const NameEntry& record : names) {
            if (!mac && record.nameID == 13 && record.platformID == 1 && record.encodingID == 0 &&
                record.languageID == 0) {
                serials.first = record.bytes;
                mac = true;
            }
            if (!win && record.nameID == 13 && record.platformID == 3 && record.encodingID == 1 &&
                record.languageID == 0x409) {
                serials.second = record.bytes;
                win = true;
            }
        }
        return serials;
    }
};

std::vector<NameEntry> Names(const std::string& serial, const std::string& copyright = "(c) 2009") {
    std::vector<NameEntry> names = testing::StandardNameRecords("Torivane", serial);
    // Inserting at index 6 leaves the fifth record at names[4] and the Windows record 13 last. The
    // refusal cases reach both by position, so this index and the order of the standard records
    // matter to them.
    names.insert(names.begin() + 6, NameEntry{3, 1, 0x409, 0, Utf16BE(copyright)});
    return names;
}

// All fifteen tables, with sizes not all multiples of 4 and a CFF table
// large enough for the delta to matter.
TestFont BaseFont(uint32_t seed = 1) {
    // The same seed gives the same font, so two calls with the default seed can stand for one
    // font. The generator is used for a table's size first and then for its bytes.
    std::mt19937 generator(seed);
    TestFont font;
    font.names = Names("SN-INSTALLED-0042");
    for (const char* tag : kAllTags) {
        const std::string name = tag;
        if (name == "head") {
            font.tables.push_back({name, testing::MakeHeadTable(0x00010000)});
        } else if (name == "name") {
            // Left empty as a placeholder that holds the directory slot; TestFont::Build puts in
            // the real table.
            font.tables.push_back({name, {}});
        } else {
            // 30001 is one more than a multiple of 4, so the CFF table is followed by three
            // padding bytes. The other sizes run from 20 to 619, so no table made here is empty.
            const size_t size = name == "CFF " ? 30001 : 20 + generator() % 600;
            font.tables.push_back({name, RandomBytes(generator, size)});
        }
    }
    return font;
}

// Builds a revision that is expected to succeed. The function returns a value, so it can use
// EXPECT but not ASSERT: after a failure it still returns, and callers have to cope with an empty
// revision.
BuildResult Build(const Bytes& oldFont, const Bytes& newFont, const BuildOptions& options = {}) {
    BuildResult result;
    BuildFault fault;
    EXPECT_TRUE(BuildRevision(oldFont, newFont, options, result, fault))
        << BuildFaultMessage(fault, "old", "new", texts::Language::English);
    return result;
}

// OLD + the built revision, through the engine, is NEW with OLD's serials.
void ExpectRoundTrip(const TestFont& oldFont, const TestFont& newFont, const std::string& what) {
    SCOPED_TRACE(what);
    const Bytes oldBytes = oldFont.Build();
    const BuildResult result = Build(oldBytes, newFont.Build());
    // Stops here when Build has already reported a refusal, rather than giving the engine an empty
    // file. ASSERT leaves only this function; the calling test goes on with its next case.
    ASSERT_FALSE(result.revision.empty());
    Bytes revised;
    ASSERT_EQ(ReviseInMemory(oldBytes, result.revision, revised), kStatusOk);
    // The expected bytes come from laying NEW out again with OLD's serials. Its checksums
    // therefore already allow for the exchanged serial, and NEW's own serial must not survive
    // anywhere.
    EXPECT_TRUE(revised == newFont.Build(oldFont.Serials()));
}

TEST(RevisionBuilder, HeaderAndRecordsDescribeTheNewFont) {
    const TestFont oldFont = BaseFont();
    TestFont newFont = oldFont;
    newFont.Find("CFF ").bytes[100] ^= 0xFF;
    std::reverse(newFont.tables.begin(), newFont.tables.end());  // other directory slots
    newFont.fileOrder.resize(newFont.tables.size());
    std::iota(newFont.fileOrder.begin(), newFont.fileOrder.end(), size_t{0});
    // The order becomes 5 to 14, then 0 to 4. No entry equals its own index, so a record that
    // confused directory slot with place in the file would not pass.
    std::rotate(newFont.fileOrder.begin(), newFont.fileOrder.begin() + 5, newFont.fileOrder.end());
    const Bytes newBytes = newFont.Build();

    const BuildResult result = Build(oldFont.Build(), newBytes);
    // No options were given, so the name and the limit are taken from the fonts: the family name
    // passed to StandardNameRecords and the 0x00010000 passed to MakeHeadTable.
    EXPECT_EQ(result.fontName, "Torivane");
    EXPECT_EQ(result.versionLimit, 0x00010000u);
    EXPECT_EQ(result.tableCount, 15);
    // Only the CFF table changed: head differs in checkSumAdjustment alone,
    // which the engine writes itself, and the name table is the same.
    EXPECT_EQ(result.patchedTables, 1);
    // A one-byte change costs a patch block of two copies and one insert.
    EXPECT_EQ(result.revision.size(), 53u + 15 * 18 + 8 + 2 * 12 + 8 + 1);

    RevisionFile parsed;
    ASSERT_TRUE(parsed.ReadFromBytes(result.revision));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(parsed.fontName)), "Torivane");
    EXPECT_EQ(parsed.newFontLength, newBytes.size());
    EXPECT_EQ(parsed.tableCount, 15);
    const std::vector<testing::DirectoryEntry> directory = testing::ReadDirectory(newBytes);
    // Holds directory slots sorted by where their tables start, so a slot's position in this list
    // is the rank its record must give. No table is empty here, so no two offsets are equal and
    // the order is unambiguous.
    std::vector<size_t> byOffset(directory.size());
    std::iota(byOffset.begin(), byOffset.end(), size_t{0});
    std::sort(byOffset.begin(), byOffset.end(),
              [&](size_t a, size_t b) { return directory[a].offset < directory[b].offset; });
    ASSERT_EQ(parsed.tables.size(), directory.size());
    for (size_t slot = 0; slot < directory.size(); ++slot) {
        const RevisionTableRecord& record = *parsed.tables[slot];
        EXPECT_EQ(record.tagText, directory[slot].tag);
        EXPECT_EQ(record.directorySlot, slot);
        EXPECT_EQ(record.offsetRank,
                  std::find(byOffset.begin(), byOffset.end(), slot) - byOffset.begin());
        EXPECT_EQ(record.newOffset, directory[slot].offset);
        EXPECT_EQ(record.newLength, directory[slot].length);
        EXPECT_EQ(record.hasPatch, directory[slot].tag == "CFF " ? 1 : 0) << directory[slot].tag;
    }
}

TEST(RevisionBuilder, NameAndLimitCanBeGiven) {
    const Bytes font = BaseFont().Build();
    BuildOptions options;
    // Exactly fills the 32-byte name field, leaving no room for a terminating zero. This is the
    // longest name accepted; the refusal cases try 33.
    options.fontName = std::string(32, 'T');
    options.versionLimit = 0x00028000;
    const BuildResult result = Build(font, font, options);
    // The name takes bytes 4 to 35 of the file and the limit follows at 36. The raw bytes are
    // compared, because a full field cannot be read as a zero-terminated string.
    EXPECT_EQ(std::string(result.revision.begin() + 4, result.revision.begin() + 36),
              std::string(32, 'T'));
    EXPECT_EQ(testing::GetU32(result.revision, 36), 0x00028000u);
    // OLD and NEW are the same bytes, so every table is carried and none needs a patch, whatever
    // name and limit were given.
    EXPECT_EQ(result.patchedTables, 0);
}

TEST(RevisionBuilder, RoundTripsKeepTheInstalledSerial) {
    const TestFont oldFont = BaseFont();

    TestFont newFont = oldFont;
    newFont.names = Names("SN-VENDOR-MASTER1", "(c) 2009-2010 with a longer text");
    newFont.Find("head").bytes = testing::MakeHeadTable(0x00011000);
    ExpectRoundTrip(oldFont, newFont, "vendor serial of the same length, name table grown");

    // Only the names are replaced; the head table with revision 0x00011000 stays from the step
    // before. In a record with one byte per character, the installed serial is cut to "SN-I".
    newFont.names = Names("SN-9", "(c)");
    ExpectRoundTrip(oldFont, newFont, "shorter serial record: the installed serial is cut");

    // 37 characters against the installed 17: with one byte per character, 20 zero bytes must
    // follow the serial.
    newFont.names = Names("SN-A-MUCH-LONGER-SERIAL-RECORD-000000");
    ExpectRoundTrip(oldFont, newFont, "longer serial record: zero bytes follow the serial");

    // Starts again from OLD, dropping the head and name changes made above, so that the added
    // record is the only difference.
    newFont = oldFont;
    // Serials() passes this record over because its language is not 0x409, yet it is still
    // rewritten. Its 30 bytes hold 15 UTF-16 characters, so the Windows serial is cut to
    // "SN-INSTALLED-00".
    newFont.names.push_back(NameEntry{3, 1, 0x411, 13, Utf16BE("JAPANESE-SERIAL")});
    ExpectRoundTrip(oldFont, newFont, "a further record 13 takes the Windows serial");
}

// The engine carries an unpatched table with the bytes after it up to the
// next multiple of 4, so equal table bytes are not enough when the
// installed padding is not zero or not in the file.
TEST(RevisionBuilder, InstalledPaddingThatIsNotZeroIsPatchedAway) {
    TestFont oldFont = BaseFont();
    oldFont.Find("hhea").bytes.resize(37);  // three padding bytes follow it
    Bytes oldBytes = oldFont.Build();
    for (const testing::DirectoryEntry& entry : testing::ReadDirectory(oldBytes)) {
        if (entry.tag == "hhea") {
            // The first byte after the 37 of the table. The directory still gives length 37, so
            // the table proper stays equal to NEW's and only the padding differs.
            oldBytes[entry.offset + 37] = 0xEE;
        }
    }
    TestFont newFont = oldFont;
    const BuildResult result = Build(oldBytes, newFont.Build());
    // "hhea" is the one patched table although its own bytes are equal in both fonts. Carrying it
    // would bring 0xEE into the revised font, where NEW has zero.
    EXPECT_EQ(result.patchedTables, 1);
    Bytes revised;
    ASSERT_EQ(ReviseInMemory(oldBytes, result.revision, revised), kStatusOk);
    EXPECT_TRUE(revised == newFont.Build(oldFont.Serials()));

    // The last table of a file that ends without its padding.
    oldFont.padLastTable = false;
    // "vmtx" is last in the directory, and with no file order set it is last in the file too. At
    // 21 bytes it needs three padding bytes, which OLD's file lacks and NEW's has.
    oldFont.Find("vmtx").bytes.resize(21);
    TestFont newFont2 = oldFont;
    newFont2.padLastTable = true;
    ExpectRoundTrip(oldFont, newFont2, "unpadded last table");
}

// Random edits of every kind the vendor's tools make: tables changed, grown,
// shrunk or replaced, the directory reordered, the tables moved in the
// file, the name table and the serial changed, a higher font revision.
TEST(RevisionBuilder, RandomEditsRoundTrip) {
    // A fixed seed repeats the same run with one standard library. std::shuffle may use the
    // generator differently in another, so the edits of a given round can differ between
    // platforms; the trace text names the ones really made.
    std::mt19937 generator(2010);
    for (int round = 0; round < 40; ++round) {
        TestFont oldFont = BaseFont(static_cast<uint32_t>(round + 1));
        // Rounds 1, 6, 11 and so on up to 36 start from an installed font whose tables do not lie
        // in directory order.
        if (round % 5 == 1) {
            oldFont.fileOrder.resize(oldFont.tables.size());
            std::iota(oldFont.fileOrder.begin(), oldFont.fileOrder.end(), size_t{0});
            std::shuffle(oldFont.fileOrder.begin(), oldFont.fileOrder.end(), generator);
        }
        TestFont newFont = oldFont;
        std::string edits;
        const int editCount = 1 + static_cast<int>(generator() % 5);
        for (int e = 0; e < editCount; ++e) {
            testing::Table& table = newFont.tables[generator() % newFont.tables.size()];
            // These two are rebuilt instead of edited at random. Changes to the "name" placeholder
            // would be lost in Build, and "head" has to keep its structure. Drawing either one
            // changes both.
            if (table.tag == "name" || table.tag == "head") {
                newFont.names = Names("SN-" + std::to_string(generator() % 100000),
                                      std::string(generator() % 40, 'c'));
                newFont.Find("head").bytes = testing::MakeHeadTable(0x00010000 + round);
                edits += " name+head";
                continue;
            }
            Bytes& bytes = table.bytes;
            const size_t at = bytes.empty() ? 0 : generator() % bytes.size();
            // An earlier edit may have emptied the table. Then `at` and `length` are both 0 and
            // the edits below change nothing or insert at the start; otherwise the length is 1 to
            // 40 and stays inside the table.
            const size_t length = std::min<size_t>(1 + generator() % 40, bytes.size() - at);
            switch (generator() % 7) {
                case 0:
                    for (size_t i = 0; i < length; ++i) {
                        bytes[at + i] = static_cast<uint8_t>(generator());
                    }
                    edits += " change " + table.tag;
                    break;
                case 1: {
                    const Bytes added = RandomBytes(generator, 1 + generator() % 300);
                    bytes.insert(bytes.begin() + static_cast<long>(at), added.begin(), added.end());
                    edits += " grow " + table.tag;
                    break;
                }
                case 2:
                    bytes.erase(bytes.begin() + static_cast<long>(at),
                                bytes.begin() + static_cast<long>(at + length));
                    edits += " shrink " + table.tag;
                    break;
                case 3:
                    // The size runs from 0 to 499, so a table can become empty, and later edits of
                    // the same round may pick it again.
                    bytes = RandomBytes(generator, generator() % 500);
                    edits += " replace " + table.tag;
                    break;
                case 4:
                    // From here `table` and `bytes` may refer to another table, so neither is used
                    // again in this pass. A file order that is already set holds indexes, so it
                    // now places different tables.
                    std::shuffle(newFont.tables.begin(), newFont.tables.end(), generator);
                    edits += " reorder";
                    break;
                case 5:
                    newFont.fileOrder.resize(newFont.tables.size());
                    std::iota(newFont.fileOrder.begin(), newFont.fileOrder.end(), size_t{0});
                    std::shuffle(newFont.fileOrder.begin(), newFont.fileOrder.end(), generator);
                    edits += " move";
                    break;
                default: {
                    // A piece of the table moved inside it.
                    const size_t piece = std::min<size_t>(200, bytes.size() / 2);
                    // Moves the front piece to the end: in a 500-byte table, bytes 200 to 499 come
                    // first and then 0 to 199. A table of one byte or none stays as it is.
                    std::rotate(bytes.begin(), bytes.begin() + static_cast<long>(piece), bytes.end());
                    edits += " rotate " + table.tag;
                    break;
                }
            }
        }
        // The edits are in the trace text, so a failing round shows what was done to its tables
        // and in which order.
        ExpectRoundTrip(oldFont, newFont, "round " + std::to_string(round) + ":" + edits);
    }
}

// A NEW font may end with a few zero bytes after its last table; the
// engine makes them as zero fill.
TEST(RevisionBuilder, NewFontMayEndWithAFewZeroBytes) {
    const TestFont oldFont = BaseFont();
    TestFont newFont = oldFont;
    newFont.Find("CFF ").bytes[7] ^= 1;
    Bytes newBytes = newFont.Build();
    // Added after the layout, so no directory entry covers these bytes. Eight zeros are two whole
    // words and add nothing to the file's checksum, so checkSumAdjustment still holds.
    newBytes.resize(newBytes.size() + 8, 0);
    const Bytes oldBytes = oldFont.Build();
    const BuildResult result = Build(oldBytes, newBytes);
    Bytes revised;
    ASSERT_EQ(ReviseInMemory(oldBytes, result.revision, revised), kStatusOk);
    // Build knows nothing of the extra tail, so the same eight zeros are appended to the expected
    // font as well.
    Bytes expected = newFont.Build(oldFont.Serials());
    expected.resize(expected.size() + 8, 0);
    EXPECT_EQ(revised, expected);
}

// One refused input. `editFonts` works before the layout, so the test builder still writes
// matching checksums and offsets; `editBytes` works on the finished files, for damage the builder
// would not produce. `message` need only be a part of the full text.
struct Refusal {
    const char* what;
    std::function<void(TestFont& oldFont, TestFont& newFont)> editFonts;
    std::function<void(Bytes& oldBytes, Bytes& newBytes, BuildOptions& options)> editBytes;
    const char* message;
};

TEST(RevisionBuilder, RefusesWhatItCannotDoWithAMessage) {
    const auto none = [](Bytes&, Bytes&, BuildOptions&) {};
    const auto noFonts = [](TestFont&, TestFont&) {};
    const auto entryOf = [](const Bytes& font, const std::string& tag) {
        const auto directory = testing::ReadDirectory(font);
        for (size_t i = 0; i < directory.size(); ++i) {
            if (directory[i].tag == tag) {
                return i;
            }
        }
        // One past the last slot when the tag is missing. Callers turn the result straight into an
        // offset, so they ask only for tags the font has.
        return directory.size();
    };
    const std::vector<Refusal> cases = {
        {"different table count",
         [](TestFont&, TestFont& n) { n.tables.pop_back(); }, none,
         "old has 15 tables, new has 14; both fonts must have the same tables"},
        {"different tags",
         [](TestFont&, TestFont& n) { n.Find("VORG").tag = "vmtx"; n.Find("BASE").tag = "VORG"; },
         none, "appears twice"},
        {"a tag only in NEW",
         [](TestFont& o, TestFont& n) {
             // Each font loses a different table, so both still have 14 and the comparison gets
             // past the table count to the tags.
             o.tables.erase(std::find_if(o.tables.begin(), o.tables.end(),
                                         [](const testing::Table& t) { return t.tag == "BASE"; }));
             n.tables.erase(std::find_if(n.tables.begin(), n.tables.end(),
                                         [](const testing::Table& t) { return t.tag == "VORG"; }));
         },
         none, "new has table 'BASE', which old lacks"},
        {"unknown tag", [](TestFont& o, TestFont& n) {
             // Added to both fonts, so that neither the count nor a missing tag can be the reason
             // for the refusal.
             o.tables.push_back({"DSIG", {0, 0, 0, 1, 0, 0, 0, 0}});
             n.tables.push_back({"DSIG", {0, 0, 0, 1, 0, 0, 0, 0}});
         },
         none, "old: table 'DSIG' is not one of the tables a revision can carry"},
        {"TrueType font", noFonts,
         [](Bytes&, Bytes& n, BuildOptions&) { testing::SetU32(n, 0, 0x00010000); },
         "new: a TrueType font; only CFF OpenType fonts ('OTTO') can be revised"},
        {"not a font at all", noFonts,
         [](Bytes& o, Bytes&, BuildOptions&) { o = testing::Text("plain text, no font"); },
         "old: not a CFF OpenType font (signature 'plai' instead of 'OTTO')"},
        {"too short", noFonts, [](Bytes& o, Bytes&, BuildOptions&) { o.resize(7); },
         "old: too short to be a font (7 bytes)"},
        {"truncated", noFonts, [](Bytes&, Bytes& n, BuildOptions&) { n.resize(n.size() / 2); },
         "runs past the end of the file"},
        // Entries are judged in directory order: an unknown tag is named before
        // a later table that runs past the end.
        {"unknown tag before a table past the end", noFonts,
         [](Bytes&, Bytes& n, BuildOptions&) {
             const size_t last = testing::ReadDirectory(n).size() - 1;
             // The directory starts at byte 12 with 16 bytes an entry: tag, checksum at 4, offset
             // at 8, length at 12. This renames the first entry, while the next line sends the
             // last table past the end, so the message shows which is judged first.
             std::memcpy(n.data() + 12, "XXXX", 4);
             testing::SetU32(n, 12 + 16 * last + 8, static_cast<uint32_t>(n.size()));
         },
         "new: table 'XXXX' is not one of the tables a revision can carry"},
        {"table past the end after known tags", noFonts,
         [](Bytes&, Bytes& n, BuildOptions&) {
             const size_t last = testing::ReadDirectory(n).size() - 1;
             testing::SetU32(n, 12 + 16 * last + 8, static_cast<uint32_t>(n.size()));
         },
         "runs past the end of the file"},
        {"name given too long", noFonts,
         [](Bytes&, Bytes&, BuildOptions& options) { options.fontName = std::string(33, 'x'); },
         "the font name 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' is 33 bytes long; a revision file "
         "holds at most 32"},
        {"fifth record too long",
         [](TestFont& o, TestFont&) { o.names[4].bytes = Text(std::string(40, 'F')); }, none,
         "is 40 bytes long; a revision file holds at most 32"},
        {"no serial pair in OLD",
         [](TestFont& o, TestFont&) { o.names.pop_back(); }, none,
         "old: the name table lacks the record 13 pair"},
        {"serial record in NEW too long for the engine",
         [](TestFont&, TestFont& n) { n.names.back().bytes = Bytes(300, 'S'); }, none,
         "new: a record 13 string of 300 bytes"},
        {"wrong checksum in NEW", noFonts,
         [&](Bytes&, Bytes& n, BuildOptions&) {
             // Flips one bit in the first byte of the checksum field; the table itself stays as it
             // was.
             n[12 + 16 * entryOf(n, "cmap") + 4] ^= 1;
         },
         "new: the directory gives table 'cmap' the checksum"},
        {"bytes between the tables", noFonts,
         [&](Bytes&, Bytes& n, BuildOptions&) {
             const auto directory = testing::ReadDirectory(n);
             const auto& hhea = directory[entryOf(n, "hhea")];
             // "hhea" was cut to 35 bytes before the layout, so exactly one padding byte follows
             // it. Without that cut this could write into the next table.
             n[hhea.offset + hhea.length] = 1;  // its padding
         },
         "lies outside every table and is not zero"},
        {"a table off its 4-byte boundary", noFonts,
         [&](Bytes&, Bytes& n, BuildOptions&) {
             // "hhea" (35 bytes) moved one byte on, into its own padding.
             const size_t entry = 12 + 16 * entryOf(n, "hhea");
             const uint32_t offset = testing::GetU32(n, entry + 8);
             // Source and target overlap by 34 bytes. Copying from the end reads each byte before
             // it is overwritten; a forward copy would not. The table keeps its bytes and length,
             // so its checksum still matches and only the offset is wrong.
             std::copy_backward(n.begin() + offset, n.begin() + offset + 35, n.begin() + offset + 36);
             n[offset] = 0;
             testing::SetU32(n, entry + 8, offset + 1);
         },
         "new: table 'hhea' starts at offset"},
        {"tables over one another", noFonts,
         [&](Bytes&, Bytes& n, BuildOptions&) {
             const size_t entry = 12 + 16 * entryOf(n, "CFF ");
             // Eight bytes keep the table on a 4-byte boundary, so that rule is not the one
             // broken. At most three padding bytes lie before it, so it must reach into what
             // precedes them.
             testing::SetU32(n, entry + 8, testing::GetU32(n, entry + 8) - 8);
         },
         "overlaps the directory or another table"},
        {"more than 64 KiB of zero bytes after the last table's padding", noFonts,
         [](Bytes&, Bytes& n, BuildOptions&) { n.resize((n.size() + 3) / 4 * 4 + 65537, 0); },
         "new: the file goes on for 65537 bytes after its last table"},
        {"NEW larger than OLD, the revision and 64 KiB",
         [](TestFont&, TestFont& n) {
             // Copies of OLD's CFF table cost the revision file little.
             const Bytes cff = n.Find("CFF ").bytes;
             // The table grows from 30001 to 150005 bytes. The 120004 added are well over the
             // 65536 allowed on top of a small revision file. `cff` is a separate copy, since a
             // vector must not be given its own range to insert.
             for (int i = 0; i < 4; ++i) {
                 n.Find("CFF ").bytes.insert(n.Find("CFF ").bytes.end(), cff.begin(), cff.end());
             }
         },
         none, "is larger than old"},
        {"offset table differs", noFonts,
         [](Bytes&, Bytes& n, BuildOptions&) { testing::SetU16(n, 6, 0); },
         "new: the offset table (searchRange 0, entrySelector 3, rangeShift 112) differs"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        TestFont oldFont = BaseFont();
        oldFont.Find("hhea").bytes.resize(35);  // leaves padding after it
        TestFont newFont = oldFont;
        // Gives each pair a real difference of one byte, so no case depends on the two fonts being
        // identical.
        newFont.Find("CFF ").bytes[7] ^= 1;
        c.editFonts(oldFont, newFont);
        Bytes oldBytes = oldFont.Build();
        Bytes newBytes = newFont.Build();
        BuildOptions options;
        c.editBytes(oldBytes, newBytes, options);
        BuildResult result;
        // Filled beforehand, so the last check proves that a refusal clears the output rather than
        // merely leaving it unset.
        result.revision = {1, 2, 3};
        BuildFault fault;
        EXPECT_FALSE(BuildRevision(oldBytes, newBytes, options, result, fault));
        // The fault is turned into text with "old" and "new" as the font names, which is why the
        // expected messages begin with those words. A mismatch prints the whole message.
        const std::string error = BuildFaultMessage(fault, "old", "new", texts::Language::English);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(result.revision.empty());
    }
}

}  // namespace
}  // namespace kanafix::revise
