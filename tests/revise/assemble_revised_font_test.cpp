// The assembly of the revised font image.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine_fixture.h"
#include "revise/assemble_revised_font.h"
#include "revise/font_reviser.h"
#include "revise/font_source.h"
#include "manifest/font_pins.h"
#include "otf/font_view.h"

namespace kanafix::revise {
namespace {

using testing::Bytes;
using testing::ProgressLog;
using testing::RevisionRecord;
using testing::RevisionSpec;

// The standard pair's revision as a spec, to be edited by the cases.
RevisionSpec StandardSpec(const testing::FontPair& pair) {
    return testing::RevisionBetween(pair.installed, pair.vendorRevised);
}

RevisionRecord* RecordFor(RevisionSpec& spec, const std::string& tag) {
    for (RevisionRecord& record : spec.records) {
        if (record.tag == tag) {
            return &record;
        }
    }
    return nullptr;
}

class AssembleTest : public testing::EngineTest {
protected:
    // Loads the installed font and assembles it with `revision`.
    RevisionStatus Assemble(const Bytes& revision, ProgressLog* log = nullptr,
                            const Bytes* installed = nullptr) {
        Install(installed != nullptr ? *installed : pair.installed, revision);
        EXPECT_EQ(Load(), kStatusOk);
        entry = catalog::RevisionCatalog::Instance().FindEntryForFont(fontPath);
        EXPECT_NE(entry, nullptr);
        const std::string revisionPath = entry->revisionPath;
        const ProgressReporter progress(fontPath, ProgressLog::Callback, log != nullptr ? log : &quiet, 1, 0);
        return AssembleRevisedFont(font, {revisionPath}, progress, revised, outcome);
    }
    // Loads the installed font (with its record 13 strings).
    RevisionStatus Load() {
        PathFontSource source(fontPath);
        outcome = {};
        return LoadFont(source, Silent(), font, outcome);
    }
    RevisionStatus AssembleWith(const RevisionSource& revision) {
        return AssembleRevisedFont(font, revision, Silent(), revised, outcome);
    }
    RevisionStatus Assemble(const RevisionSpec& spec, ProgressLog* log = nullptr) {
        return Assemble(testing::BuildRevisionFile(spec), log);
    }

    Bytes Written() const { return Bytes(revised.image.begin(), revised.image.end()); }
    ProgressReporter Silent() const { return ProgressReporter(fontPath, nullptr, nullptr, 1, 0); }

    LoadedFont font;
    RevisedFont revised;
    RevisionOutcome outcome;
    const catalog::RevisionEntry* entry = nullptr;
    ProgressLog quiet;
};

TEST_F(AssembleTest, BuildsTheRevisedFontAndItsWordSum) {
    ProgressLog log;
    ASSERT_EQ(Assemble(pair.revision, &log), kStatusOk);
    EXPECT_EQ(Written(), pair.expected);
    EXPECT_EQ(revised.wholeWordSum, testing::FileSum(pair.expected));
    EXPECT_EQ(revised.image.size(), pair.expected.size());
    EXPECT_TRUE(revised.verifies);
    EXPECT_EQ(log.Currents(), (std::vector<int>{40, 55, 65, 75, 90}));
    EXPECT_EQ(log.reports[0].line2, "N-QRZabcのファイルをオープンしています。");
    EXPECT_EQ(log.reports[1].line2, "N-QRZabcのファイルを読み込んでいます。");
    EXPECT_EQ(log.reports[4].line2, "N-QRZabcのファイルを作成しています。");
}

// Tables placed where the revision file says, with gaps; the directory order
// is the revision's (reversed here); every byte outside the tables is zero.
TEST_F(AssembleTest, PlacesTablesAtTheGivenSlotsAndOffsets) {
    const auto directory = testing::ReadDirectory(pair.installed);
    RevisionSpec spec;
    uint32_t offset = 200;
    for (size_t i = 0; i < directory.size(); ++i) {
        RevisionRecord record;
        record.tag = directory[i].tag;
        record.directorySlot = static_cast<uint8_t>(directory.size() - 1 - i);
        record.newLength = directory[i].length;
        record.newOffset = offset;
        spec.records.push_back(record);
        offset += (directory[i].length + 3) / 4 * 4 + 36;
    }
    // The last table's padded end and 476 zero bytes after it, as a font may
    // end with a little padding.
    spec.newFontLength = offset - 36 + 476;
    ASSERT_EQ(Assemble(spec), kStatusOk);
    const Bytes out = Written();
    ASSERT_EQ(out.size(), spec.newFontLength);

    std::vector<bool> covered(out.size(), false);
    for (size_t i = 0; i < 12 + 16 * directory.size(); ++i) {
        covered[i] = true;
    }
    const auto placed = testing::ReadDirectory(out);
    for (size_t i = 0; i < directory.size(); ++i) {
        const auto& entry = placed[directory.size() - 1 - i];
        EXPECT_EQ(entry.tag, directory[i].tag);
        EXPECT_EQ(entry.offset, spec.records[i].newOffset);
        EXPECT_EQ(entry.length, directory[i].length);
        Bytes bytes = testing::TableBytes(out, entry.tag);
        if (entry.tag == "head") {
            testing::SetU32(bytes, 8, 0);  // taken with checkSumAdjustment at zero
        }
        EXPECT_EQ(entry.checkSum, testing::Checksum(bytes.data(), bytes.size())) << entry.tag;
        if (entry.tag != "head" && entry.tag != "name") {
            EXPECT_EQ(bytes, testing::TableBytes(pair.installed, entry.tag));
        }
        for (size_t k = 0; k < entry.length; ++k) {
            covered[entry.offset + k] = true;
        }
    }
    for (size_t i = 0; i < out.size(); ++i) {
        if (!covered[i]) {
            ASSERT_EQ(out[i], 0) << "byte " << i;
        }
    }
    EXPECT_EQ(testing::GetU16(out, 4), directory.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 12), Bytes(pair.installed.begin(), pair.installed.begin() + 12));
    EXPECT_EQ(testing::FileSum(out), 0xB1B0AFBAu);
}

// Unchanged tables are placed straight from the installed image. Their
// entries and bytes must be what rebuilding them would give: the checksum
// counts non-zero padding after a table, and padding missing at the end of
// the file as zero.
TEST_F(AssembleTest, CarriedTablesMatchRebuiltOnes) {
    testing::FontSpec spec = testing::SampleFontSpec(testing::InstalledOptions());
    spec.padLastTable = false;  // "post" (13 + 7 * 8 = 69 bytes) ends the file
    Bytes installed = testing::BuildFont(spec);
    const auto directory = testing::ReadDirectory(installed);
    installed[directory[2].offset + directory[2].length] = 0xEE;  // padding after "cmap" (27 bytes)
    ASSERT_NE(directory[2].length % 4, 0u);
    ASSERT_NE(installed.size() % 4, 0u);

    RevisionSpec unchanged;
    for (size_t i = 0; i < directory.size(); ++i) {
        RevisionRecord record;
        record.tag = directory[i].tag;
        record.directorySlot = static_cast<uint8_t>(i);
        record.newLength = directory[i].length;
        record.newOffset = directory[i].offset;
        unchanged.records.push_back(record);
    }
    unchanged.newFontLength = static_cast<uint32_t>(installed.size()) + 3;
    const Bytes revision = testing::BuildRevisionFile(unchanged);
    ASSERT_EQ(Assemble(revision, nullptr, &installed), kStatusOk);
    const Bytes out = Written();

    const auto placed = testing::ReadDirectory(out);
    for (size_t i = 0; i < directory.size(); ++i) {
        const auto& entry = placed[i];
        EXPECT_EQ(entry.length, directory[i].length) << directory[i].tag;
        EXPECT_EQ(entry.offset, directory[i].offset) << directory[i].tag;
        if (directory[i].tag == "head") {
            continue;  // its checkSumAdjustment is the image's own
        }
        // The name table gets the installed serials, which it already holds.
        const auto start = installed.begin() + directory[i].offset;
        EXPECT_EQ(Bytes(out.begin() + entry.offset, out.begin() + entry.offset + entry.length),
                  Bytes(start, start + directory[i].length))
            << directory[i].tag;
        // The checksum is the installed table's with its own padding bytes,
        // padding missing at the end of the file read as zero.
        Bytes padded(start, start + std::min<size_t>((directory[i].length + 3) / 4 * 4,
                                                     installed.size() - directory[i].offset));
        padded.resize((directory[i].length + 3) / 4 * 4, 0);
        EXPECT_EQ(entry.checkSum, testing::Checksum(padded.data(), padded.size())) << directory[i].tag;
    }
    EXPECT_EQ(out[directory[2].offset + directory[2].length], 0) << "the padding itself is not carried";
}

// The sum the written file is verified against is the sum of its whole
// words, also when the file ends in a partial word of one, two or three
// bytes (the 69-byte "post", the 54-byte "head" or the 55-byte "maxp" moved
// to the end).
TEST_F(AssembleTest, VerifiedSumIsTheWholeWordSumOfTheFile) {
    const auto size = static_cast<uint32_t>(pair.expected.size());
    std::vector<RevisionSpec> specs;
    for (const char* tag : {"post", "head", "maxp"}) {
        RevisionSpec spec = StandardSpec(pair);
        RevisionRecord& last = *RecordFor(spec, tag);
        last.newOffset = size;
        spec.newFontLength = size + last.newLength;
        ASSERT_NE(spec.newFontLength % 4, 0u) << tag;
        specs.push_back(spec);
    }
    for (const RevisionSpec& spec : specs) {
        ASSERT_EQ(Assemble(spec), kStatusOk);
        const Bytes out = Written();
        ASSERT_EQ(out.size(), spec.newFontLength);
        uint32_t whole = 0;
        for (size_t i = 0; i + 4 <= out.size(); i += 4) {
            whole += testing::GetU32(out, i);
        }
        EXPECT_EQ(revised.wholeWordSum, whole);
        const std::string written = dir.Write("written.otf", out);
        EXPECT_EQ(FontReviser::VerifyWrittenFont(written, revised.wholeWordSum), 1);
    }
}

TEST_F(AssembleTest, RevisionThatDoesNotFitTheFontGives1) {
    struct Case {
        const char* what;
        std::function<void(RevisionSpec&)> edit;
    };
    const Case cases[] = {
        {"a table the font lacks", [](RevisionSpec& s) { RecordFor(s, "post")->tag = "GPOS"; }},
        {"fewer records than tables", [](RevisionSpec& s) { s.records.erase(s.records.begin()); }},
        {"more records than tables",
         [](RevisionSpec& s) {
             s.records.push_back(s.records.back());
             s.records.back().directorySlot = 9;
         }},
        {"a slot without a record", [](RevisionSpec& s) { s.records[2].directorySlot = 40; }},
        {"two records for one table", [](RevisionSpec& s) { s.records[2].tag = s.records[1].tag; }},
        {"font length below the directory",
         [](RevisionSpec& s) {
             for (RevisionRecord& r : s.records) {
                 r.hasPatch = true;
                 r.copies.clear();
                 r.inserts.clear();
                 r.newOffset = 0;
                 r.newLength = 4;
             }
             s.newFontLength = 12 + 16 * 9 - 1;
         }},
        {"an unchanged table past the font length",
         [](RevisionSpec& s) {
             RevisionRecord& r = *RecordFor(s, "CFF ");
             r.hasPatch = false;
             r.inserts.clear();
             r.newLength = 1;
             r.newOffset = s.newFontLength - 4;  // its installed length is what counts
         }},
        {"a copy from outside the installed table",
         [](RevisionSpec& s) { RecordFor(s, "post")->copies.push_back({0, 5000, 0}); }},
        {"an insert past the new table",
         [](RevisionSpec& s) { RecordFor(s, "post")->inserts.push_back({1000, {1, 2}}); }},
    };
    for (const Case& c : cases) {
        RevisionSpec spec = StandardSpec(pair);
        c.edit(spec);
        EXPECT_EQ(Assemble(spec), kStatusFontUnusable) << c.what;
        EXPECT_TRUE(revised.image.empty()) << c.what;
        EXPECT_TRUE(TempFiles().empty()) << c.what;
        EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.installed) << c.what;
    }
}

TEST_F(AssembleTest, UnreadableRevisionFileGives7) {
    const Bytes cut(pair.revision.begin(), pair.revision.begin() + 70);
    EXPECT_EQ(Assemble(cut), kStatusRevisionUnreadable);
    EXPECT_TRUE(TempFiles().empty());

    Install();
    ASSERT_EQ(Load(), kStatusOk);
    const std::string missing = dir.Join("host/gone.bin");
    EXPECT_EQ(AssembleWith({missing}), kStatusRevisionUnreadable);
    EXPECT_TRUE(TempFiles().empty());
}

// With a signed manifest's pins the revision file is read once and checked
// (length, then SHA-256) before it is parsed: whatever else is wrong with
// another file, it is refused as not the listed one.
TEST_F(AssembleTest, APinnedRevisionFileIsCheckedBeforeItIsParsed) {
    ASSERT_EQ(Assemble(pair.revision), kStatusOk);
    const Bytes revised = Written();
    otf::FontView view;
    ASSERT_TRUE(view.Parse(revised));
    manifest::RevisionPins pins;
    pins.fileLength = pair.revision.size();
    ASSERT_TRUE(platform::Sha256Of(pair.revision, pins.fileSha256));
    pins.newFontLength = static_cast<uint32_t>(revised.size());
    ASSERT_TRUE(manifest::PinTables(view, pins.tables));

    Bytes flipped = pair.revision;
    flipped[kRevisionHeaderSize + 2] ^= 0x01;  // a record's tag: no installed table has it
    Bytes longer = pair.revision;
    longer.push_back(0);
    struct Case {
        const char* what;
        Bytes file;
        RevisionStatus status;
        RevisionFault fault;
    };
    const Case cases[] = {
        {"the listed file", pair.revision, kStatusOk, RevisionFault::None},
        {"a malformed file", Bytes(pair.revision.begin(), pair.revision.begin() + 70), kStatusRevisionUnreadable,
         RevisionFault::NotAsSigned},
        {"a file that would not fit the font", flipped, kStatusRevisionUnreadable, RevisionFault::NotAsSigned},
        {"the listed file and more", longer, kStatusRevisionUnreadable, RevisionFault::NotAsSigned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Install(pair.installed, c.file);
        ASSERT_EQ(Load(), kStatusOk);
        EXPECT_EQ(AssembleWith({revisionPath, nullptr, &pins}), c.status);
        EXPECT_EQ(outcome.fault, c.fault);
        // The same check for bytes handed over in memory.
        ASSERT_EQ(Load(), kStatusOk);
        EXPECT_EQ(AssembleWith({revisionPath, &c.file, &pins}), c.status);
        EXPECT_EQ(outcome.fault, c.fault);
    }
}

TEST_F(AssembleTest, StopsBeforeTheFileUpTo75) {
    for (int step : {40, 55, 65, 75}) {
        ProgressLog log;
        log.stopAt = step;
        EXPECT_EQ(Assemble(pair.revision, &log), kStatusStopped) << step;
        EXPECT_EQ(log.reports.back().current, step);
        EXPECT_TRUE(revised.image.empty());
        EXPECT_TRUE(TempFiles().empty()) << step;
        if (step == 40) {
            EXPECT_TRUE(outcome.patchedTables.empty()) << "the revision file is not read after a stop at 40";
        }
    }
}

TEST_F(AssembleTest, StopAt90StillLeavesTheWholeImage) {
    ProgressLog log;
    log.stopAt = 90;
    EXPECT_EQ(Assemble(pair.revision, &log), kStatusStopped);
    EXPECT_EQ(Written(), pair.expected);
}

}  // namespace
}  // namespace kanafix::revise
