// Writes the seed corpora and the regression inputs of the fuzz targets from
// the bundled sample and the tests' font and revision-file writers:
//   kanafix_fuzz_seeds SOURCE_FOLDER FUZZ_FOLDER
// FUZZ_FOLDER receives corpus/<target>/ and regressions/<target>/. The files
// are committed; run it again only when the seeds should change.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "support/font_builder.h"

namespace {

namespace fs = std::filesystem;
using kanafix::fuzz::Bytes;
using kanafix::fuzz::JoinPair;
using namespace kanafix::testing;

fs::path g_out;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
        std::exit(1);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& relative, const Bytes& bytes) {
    const fs::path path = g_out / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        std::exit(1);
    }
}

SampleFontOptions Installed() {
    SampleFontOptions options;
    options.serial = "SN-00001";
    return options;
}

SampleFontOptions Revised() {
    SampleFontOptions options;
    options.fontRevision = 0x00020000;
    options.contentSeed = 2;
    options.serial = "SN-77777";
    return options;
}

// A revision whose patched table has copies and inserts, laid out in a
// revised font its tables fill.
Bytes CopiesAndInserts(const Bytes& installed) {
    RevisionSpec spec = RevisionBetween(installed, SampleFont(Revised()));
    for (RevisionRecord& record : spec.records) {
        if (record.tag == "CFF ") {
            record.hasPatch = true;
            record.copies = {{0, 8, 0}, {4, 8, 16}};
            record.inserts = {{2, {1, 2, 3}}, {20, {4, 5, 6, 7, 8}}};
        }
    }
    return BuildRevisionFile(spec);
}

// A few inputs for the builder's edit mode: bytes of a simple generator.
Bytes EditSeed(uint32_t seed, size_t length) {
    Bytes bytes = {1};
    uint32_t state = seed;
    for (size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<uint8_t>(state >> 16));
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kanafix_fuzz_seeds SOURCE_FOLDER FUZZ_FOLDER\n");
        return 2;
    }
    const fs::path samples = fs::path(argv[1]) / "samples";
    g_out = argv[2];

    const char* const faces[] = {"Regular", "Bold"};
    const Bytes standardInstalled = SampleFont(Installed());
    const Bytes standardRevised = SampleFont(Revised());
    const Bytes standardRevision = BuildRevisionFile(RevisionBetween(standardInstalled, standardRevised));

    // Installed fonts.
    for (const char* face : faces) {
        const std::string name = std::string("N-QRZTorivane-") + face + ".otf";
        Write(std::string("corpus/installed_font/sample-installed-") + face + ".otf",
              ReadFile(samples / "installed" / name));
        Write(std::string("corpus/installed_font/sample-revised-") + face + ".otf",
              ReadFile(samples / "revised" / name));
    }
    Write("corpus/installed_font/fixture-standard.otf", standardInstalled);
    SampleFontOptions allTags = Installed();
    allTags.tags = {"BASE", "CFF ", "GPOS", "GSUB", "OS/2", "VORG", "cmap", "head",
                    "hhea", "hmtx", "maxp", "name", "post", "vhea", "vmtx"};
    const Bytes fifteenTables = SampleFont(allTags);
    Write("corpus/installed_font/fixture-fifteen-tables.otf", fifteenTables);
    FontSpec unpadded = SampleFontSpec(Installed());
    unpadded.tables.back().bytes.resize(13);
    unpadded.padLastTable = false;
    Write("corpus/installed_font/fixture-unpadded-end.otf", BuildFont(unpadded));

    // Revision files, and the pairs of the whole revision.
    for (const char* face : faces) {
        const std::string name = std::string("N-QRZTorivane-") + face;
        const Bytes revision = ReadFile(samples / "host" / (name + ".krv"));
        const Bytes installed = ReadFile(samples / "installed" / (name + ".otf"));
        const Bytes revised = ReadFile(samples / "revised" / (name + ".otf"));
        Write(std::string("corpus/revision_file/sample-") + face + ".krv", revision);
        Write(std::string("corpus/revise_in_memory/sample-") + face, JoinPair(installed, revision));
        Bytes filesMode = {0};
        const Bytes pair = JoinPair(installed, revised);
        filesMode.insert(filesMode.end(), pair.begin(), pair.end());
        Write(std::string("corpus/revision_builder/sample-") + face, filesMode);
    }
    Write("corpus/revision_file/fixture-standard.krv", standardRevision);
    Write("corpus/revision_file/fixture-copies-inserts.krv", CopiesAndInserts(standardInstalled));
    Write("corpus/revise_in_memory/fixture-standard", JoinPair(standardInstalled, standardRevision));
    Write("corpus/revise_in_memory/fixture-copies-inserts",
          JoinPair(standardInstalled, CopiesAndInserts(standardInstalled)));
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        Write("corpus/revision_builder/edits-" + std::to_string(seed), EditSeed(seed, 96 * seed));
    }

    // Revision files that once asked for far more memory than their fonts:
    // one table of 1.9 GB, fifteen of them (which ended the process), and a
    // 1 GiB revised font of zeros after small tables.
    RevisionSpec oneHuge = RevisionBetween(standardInstalled, standardRevised);
    oneHuge.records[0].hasPatch = true;
    oneHuge.records[0].newLength = 0x71C71C71;
    oneHuge.records[0].copies.clear();
    oneHuge.records[0].inserts.clear();
    RevisionSpec fifteenHuge = RevisionBetween(fifteenTables, fifteenTables);
    for (RevisionRecord& record : fifteenHuge.records) {
        record.hasPatch = true;
        record.newLength = 0x71C71C71;
    }
    RevisionSpec zeroFont = RevisionBetween(standardInstalled, standardInstalled);
    zeroFont.newFontLength = 1u << 30;
    const Bytes oneHugeFile = BuildRevisionFile(oneHuge);
    const Bytes fifteenHugeFile = BuildRevisionFile(fifteenHuge);
    const Bytes zeroFontFile = BuildRevisionFile(zeroFont);
    Write("regressions/revision_file/one-table-of-1.9GB.krv", oneHugeFile);
    Write("regressions/revision_file/fifteen-tables-of-1.9GB.krv", fifteenHugeFile);
    Write("regressions/revision_file/1GiB-font-of-zeros.krv", zeroFontFile);
    Write("regressions/revise_in_memory/one-table-of-1.9GB", JoinPair(standardInstalled, oneHugeFile));
    Write("regressions/revise_in_memory/fifteen-tables-of-1.9GB", JoinPair(fifteenTables, fifteenHugeFile));
    Write("regressions/revise_in_memory/1GiB-font-of-zeros", JoinPair(standardInstalled, zeroFontFile));

    // Revision files that made the engine use memory out of all proportion
    // to them: one table of 1 GiB of zeros (an empty patch block) after the
    // others, fifteen tables of 200 MiB over one another, and 255 records
    // naming one patch block of 1,000 copies.
    RevisionSpec zeroTable = RevisionBetween(standardInstalled, standardInstalled);
    const uint32_t afterTables = (zeroTable.newFontLength + 3) / 4 * 4;
    zeroTable.records.back().hasPatch = true;
    zeroTable.records.back().copies.clear();
    zeroTable.records.back().inserts.clear();
    zeroTable.records.back().newOffset = afterTables;
    zeroTable.records.back().newLength = 1u << 30;
    zeroTable.newFontLength = afterTables + (1u << 30);
    RevisionSpec overlapping = RevisionBetween(fifteenTables, fifteenTables);
    for (RevisionRecord& record : overlapping.records) {
        record.hasPatch = true;
        record.copies.clear();
        record.inserts.clear();
        record.newOffset = 256;
        record.newLength = 200u << 20;
    }
    overlapping.newFontLength = 256 + (200u << 20);
    RevisionSpec sharedBlock;
    sharedBlock.newFontLength = 12 + 16 * 255;
    sharedBlock.records.resize(255);
    for (size_t i = 0; i < sharedBlock.records.size(); ++i) {
        sharedBlock.records[i].tag = "cmap";
        sharedBlock.records[i].directorySlot = static_cast<uint8_t>(i);
        sharedBlock.records[i].patchOffset = 53 + 18 * 255;
    }
    sharedBlock.records[0].hasPatch = true;
    sharedBlock.records[0].copies.assign(1000, CopyOp{0, 0, 0});
    const Bytes zeroTableFile = BuildRevisionFile(zeroTable);
    const Bytes overlappingFile = BuildRevisionFile(overlapping);
    const Bytes sharedBlockFile = BuildRevisionFile(sharedBlock);
    Write("regressions/revision_file/one-zero-table-of-1GiB.krv", zeroTableFile);
    Write("regressions/revision_file/fifteen-overlapping-tables-of-200MiB.krv", overlappingFile);
    Write("regressions/revision_file/255-records-sharing-one-patch-block.krv", sharedBlockFile);
    Write("regressions/revise_in_memory/one-zero-table-of-1GiB", JoinPair(standardInstalled, zeroTableFile));
    Write("regressions/revise_in_memory/fifteen-overlapping-tables-of-200MiB",
          JoinPair(fifteenTables, overlappingFile));
    Write("regressions/revise_in_memory/255-records-sharing-one-patch-block",
          JoinPair(standardInstalled, sharedBlockFile));

    // Revision files that made the engine work out of all proportion to the
    // font it makes: the CFF table copied onto itself 10,000 times (each
    // copy once wrote the whole table), and 20,000 operations of length 0
    // (each once held memory of its own).
    RevisionSpec copyBomb = RevisionBetween(standardInstalled, standardInstalled);
    RevisionSpec emptyOperations = RevisionBetween(standardInstalled, standardInstalled);
    const Bytes installedCff = TableBytes(standardInstalled, "CFF ");
    for (RevisionSpec* spec : {&copyBomb, &emptyOperations}) {
        for (RevisionRecord& record : spec->records) {
            if (record.tag == "CFF ") {
                record.hasPatch = true;
                record.newLength = static_cast<uint32_t>(installedCff.size());
                const CopyOp whole{0, record.newLength, 0};
                if (spec == &copyBomb) {
                    record.copies.assign(10000, whole);
                } else {
                    record.copies.assign(10000, CopyOp{0, 0, 0});
                    record.copies.push_back(whole);
                    record.inserts.assign(10000, InsertOp{0, {}});
                }
            }
        }
    }
    const Bytes copyBombFile = BuildRevisionFile(copyBomb);
    const Bytes emptyOperationsFile = BuildRevisionFile(emptyOperations);
    Write("regressions/revision_file/10000-copies-of-the-whole-table.krv", copyBombFile);
    Write("regressions/revision_file/20000-empty-operations.krv", emptyOperationsFile);
    Write("regressions/revise_in_memory/10000-copies-of-the-whole-table", JoinPair(standardInstalled, copyBombFile));
    Write("regressions/revise_in_memory/20000-empty-operations", JoinPair(standardInstalled, emptyOperationsFile));
    return 0;
}
