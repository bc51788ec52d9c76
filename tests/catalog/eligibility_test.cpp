// Whether an installed font may be revised with a catalogue entry.
#include <cstring>

#include <gtest/gtest.h>

#include "catalog/catalog_fixture.h"
#include "revise/font_reviser.h"

namespace kanafix::testing {
namespace {

// strncpy pads a short name with zeros up to its count; a name longer than that count is cut
// without any sign.
catalog::RevisionEntry Entry(const std::string& fontName, uint32_t versionLimit) {
    catalog::RevisionEntry entry;
    std::strncpy(entry.fontName, fontName.c_str(), sizeof entry.fontName - 1);
    entry.versionLimit = versionLimit;
    return entry;
}

// The default revision equals the limit the cases use, so the head test has no reason to refuse
// and the result turns on the name records alone.
FontSpec WithNames(std::vector<NameEntry> names, uint32_t fontRevision = 0x00010000) {
    FontSpec spec;
    spec.tables = {{"CFF ", Bytes(40, 7)},
                   {"head", MakeHeadTable(fontRevision)},
                   {"name", MakeNameTable(names)}};
    return spec;
}

// The table goes from the spec before the font is built, so the directory never mentions it. A tag
// the sample lacks would remove nothing.
FontSpec WithoutTable(const std::string& tag) {
    FontSpec spec = SampleFontSpec();
    std::erase_if(spec.tables, [&](const Table& table) { return table.tag == tag; });
    return spec;
}

// The table directory entry of `tag` in a built font.
size_t EntryPosition(const Bytes& font, const std::string& tag) {
    // The table count is at byte 4, and 16-byte entries follow the 12-byte header: the third one
    // (i = 2) starts at 12 + 32 = 44.
    const uint16_t count = GetU16(font, 4);
    for (size_t i = 0; i < count; ++i) {
        if (std::memcmp(font.data() + 12 + 16 * i, tag.data(), 4) == 0) {
            return 12 + 16 * i;
        }
    }
    throw std::runtime_error("no table " + tag);
}

Bytes TableOutsideFile(const std::string& tag) {
    Bytes font = SampleFont();
    const size_t entry = EntryPosition(font, tag);
    // Byte 8 of an entry holds the table's offset. In a file of 1000 bytes it becomes 996, so a
    // table of 54 bytes would end at 1050; its length and the file's size stay as they were.
    SetU32(font, entry + 8, static_cast<uint32_t>(font.size()) - 4);  // offset + length runs past the end
    return font;
}

struct EligibilityCase {
    const char* what;
    Bytes font;
    catalog::RevisionEntry entry;
    int expected;
};

std::vector<EligibilityCase> Cases() {
    std::vector<NameEntry> secondOnly = StandardNameRecords("Other", "SN");
    // The font name is in the table, but at index 1, so a search through all records would wrongly
    // accept this font.
    secondOnly[1].bytes = Text("Torivane");
    std::vector<NameEntry> windowsFifth = StandardNameRecords("Torivane", "SN");
    // A Windows record holds the same text in two bytes per character, so its bytes differ from
    // the plain name.
    windowsFifth[4] = {3, 1, 0x409, 4, Utf16BE("Torivane")};
    std::vector<NameEntry> fourRecords = StandardNameRecords("Torivane", "SN");
    fourRecords.resize(4);
    FontSpec nameFirst = SampleFontSpec();
    // The indexes are fixed positions in the sample's table list. The check after the swap stops
    // the run if that list changes, as the case would otherwise test some other order unnoticed.
    std::swap(nameFirst.tables[3], nameFirst.tables[7]);  // name before head in the directory
    if (nameFirst.tables[3].tag != "name" || nameFirst.tables[7].tag != "head") {
        throw std::logic_error("the sample font's table order changed");
    }
    Bytes tooManyTables = SampleFont();
    // Forty more entries claim 40 * 16 = 640 further bytes of directory, while the file keeps its
    // length.
    SetU16(tooManyTables, 4, static_cast<uint16_t>(GetU16(tooManyTables, 4) + 40));
    Bytes noTables = SampleFont();
    SetU16(noTables, 4, 0);
    Bytes collection = SampleFont();
    // Only the leading tag changes here and in the TrueType case; the tables behind it stay
    // acceptable, so a refusal must come from the tag.
    std::memcpy(collection.data(), "ttcf", 4);
    Bytes trueType = SampleFont();
    SetU32(trueType, 0, 0x00010000);

    const auto sample = Entry("Torivane", 0x00010000);
    // The top-bit rows need an unsigned comparison: read as signed, 0x80000000 is negative and
    // would pass a limit of 0x7FFFFFFF.
    return {
        {"revision equal to the limit", EligibleFont("Torivane", 0x00010000), sample, 1},
        {"revision one unit above the limit", EligibleFont("Torivane", 0x00010001), sample, 0},
        {"revision below the limit", EligibleFont("Torivane", 0x0000FFFF), sample, 1},
        {"top bit set against a lower limit", EligibleFont("Torivane", 0x80000000),
         Entry("Torivane", 0x7FFFFFFF), 0},
        {"top bit set within the highest limit", EligibleFont("Torivane", 0x80000000),
         Entry("Torivane", 0xFFFFFFFF), 1},
        {"fifth record in another case", EligibleFont("TORIVANE"), sample, 0},
        {"fifth record longer", EligibleFont("Torivane Bold"), sample, 0},
        {"name only in the second record", BuildFont(WithNames(secondOnly)), sample, 0},
        {"fifth record in UTF-16", BuildFont(WithNames(windowsFifth)), sample, 0},
        {"four name records", BuildFont(WithNames(fourRecords)), sample, 0},
        {"name table before head table", BuildFont(nameFirst), sample, 1},
        {"no head table", BuildFont(WithoutTable("head")), sample, 0},
        {"no name table", BuildFont(WithoutTable("name")), sample, 0},
        {"directory of 0 tables", noTables, sample, 0},
        {"directory past the end", tooManyTables, sample, 0},
        {"head table past the end", TableOutsideFile("head"), sample, 0},
        {"name table past the end", TableOutsideFile("name"), sample, 0},
        {"another table past the end", TableOutsideFile("post"), sample, 0},
        {"font collection", collection, sample, 0},
        {"TrueType outlines", trueType, sample, 0},
        {"shorter than the offset table", Bytes{'O', 'T', 'T', 'O', 0, 1}, sample, 0},
        {"empty file", Bytes(), sample, 0},
    };
}

TEST(EligibilityTest, AcceptsOnlyCffFontsWithinTheLimitWhoseFifthRecordIsTheFontName) {
    TempDir temp;
    for (const EligibilityCase& c : Cases()) {
        const std::string path = temp.Write("N-QRZabc.otf", c.font);
        // A new reviser for each case keeps state from the previous font out of the result, since
        // every case uses the same path.
        revise::FontReviser reviser;
        EXPECT_EQ(reviser.IsRevisable(path, c.entry.fontName, c.entry.versionLimit), c.expected) << c.what;
    }
}

TEST(EligibilityTest, AFileThatCannotBeReadIsNotEligible) {
    TempDir temp;
    revise::FontReviser reviser;
    EXPECT_EQ(reviser.IsRevisable(temp.Join("missing.otf"), "Torivane", 0x00010000), 0);
    // A folder with a font's name must give 0 as well, like the missing file.
    EXPECT_EQ(reviser.IsRevisable(temp.MakeFolder("N-QRZabc.otf"), "Torivane", 0x00010000), 0);
}

TEST(EligibilityTest, TheRecordTestsLookOnlyAtTheirOwnTable) {
    const Bytes font = SampleFont();
    const auto entry = Entry("Torivane", 0x00010000);
    const std::span<const uint8_t> image(font);
    // Each record is one 16-byte directory entry. The whole image goes along with it because the
    // entry gives its table's offset from the start of the file.
    const auto head = image.subspan(EntryPosition(font, "head"), 16);
    const auto name = image.subspan(EntryPosition(font, "name"), 16);

    EXPECT_EQ(revise::TestHeadRecord(image, head, entry.versionLimit), 1);
    EXPECT_EQ(revise::TestHeadRecord(image, name, entry.versionLimit), 0);
    // This limit is one unit below the one just accepted, which pins the sample's revision to
    // exactly 0x00010000.
    EXPECT_EQ(revise::TestHeadRecord(image, head, 0x0000FFFF), 0);
    EXPECT_EQ(revise::TestNameRecord(image, name, entry.fontName), 1);
    EXPECT_EQ(revise::TestNameRecord(image, head, entry.fontName), 0);
    // A name that is only the beginning of the record's text must fail; the "Torivane Bold" case
    // covers the opposite, a record longer than the name.
    EXPECT_EQ(revise::TestNameRecord(image, name, "Torivan"), 0);
}

}  // namespace
}  // namespace kanafix::testing
