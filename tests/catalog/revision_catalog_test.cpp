// The catalogue of revision files: which files of the host folder become
// entries, what each entry holds, and the lookups.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "catalog/catalog_fixture.h"

namespace kanafix::testing {
namespace {

using catalog::RevisionCatalog;
namespace fs = std::filesystem;

// Every test works in its own temporary folder, but the catalogue belongs to the whole process, so
// a test that builds one has to give it up before the next test starts.
class RevisionCatalogTest : public ::testing::Test {
protected:
    // Instance hands out the same object until Release, so a catalogue left standing here could
    // carry one test's entries into the next.
    void TearDown() override { RevisionCatalog::Release(); }

    // Has to stay above host: members are initialised in the order of declaration, and host's
    // initialiser already calls temp.
    TempDir temp;
    std::string host = temp.MakeFolder("host");
};

// Copies the names in entry order, so that one comparison checks which entries exist, how many
// there are and how they are ordered.
std::vector<std::string> TargetNames(const RevisionCatalog& catalog) {
    std::vector<std::string> names;
    for (size_t i = 0; i < catalog.EntryCount(); ++i) {
        names.emplace_back(catalog.EntryAt(i).targetFileName);
    }
    return names;
}

TEST_F(RevisionCatalogTest, InstanceReadsTheHostFolderBesideTheExecutable) {
    temp.Write("app/host/N-QRZabc.bin", RevisionHeader("Torivane", 0x00020000));
    WatchingPlatform fake;
    // Must be set before the first Instance call, which derives the host folder from this path:
    // app/kanafix leads to app/host/.
    fake.executablePath = temp.Join("app/kanafix");
    ScopedFake scoped(fake);

    RevisionCatalog& catalog = RevisionCatalog::Instance();
    EXPECT_EQ(&catalog, &RevisionCatalog::Instance());  // built once
    EXPECT_EQ(catalog.HostFolder(), temp.Join("app/host/"));
    ASSERT_EQ(catalog.EntryCount(), 1u);
    const catalog::RevisionEntry& entry = catalog.EntryAt(0);
    EXPECT_STREQ(entry.revisionPath, temp.Join("app/host/N-QRZabc.bin").c_str());
    EXPECT_STREQ(entry.targetFileName, "N-QRZabc.otf");
    EXPECT_STREQ(entry.fontName, "Torivane");
    EXPECT_EQ(entry.versionLimit, 0x00020000u);

    // Without a host folder the catalogue is empty; Release lets Instance
    // build it afresh.
    RevisionCatalog::Release();
    // No host folder was made beside this path, so the count falls from 1 to 0 once the catalogue
    // is rebuilt.
    fake.executablePath = temp.Join("elsewhere/kanafix");
    EXPECT_EQ(RevisionCatalog::Instance().EntryCount(), 0u);
}

TEST_F(RevisionCatalogTest, OnlyPrefixedFilesWithAValidHeaderBecomeEntries) {
    const Bytes valid = RevisionHeader();
    // Differs from the valid header in one byte, so that under a matching file name the header
    // alone can be the reason for leaving the file out.
    Bytes badMagic = valid;
    badMagic[0] = 'X';
    const std::map<std::string, Bytes> files = {
        {"N-QRZabc.bin", valid},          // entry: N-QRZabc.otf
        {"N-QRZdef", valid},              // no extension: N-QRZdef.otf
        {"N-QRZghi.old.bin", valid},      // only the last extension goes
        {"N-QRx.bin", valid},             // four bytes of the prefix are enough
        {"n-qrzlow.bin", valid},          // wrong case
        {"N-Q", valid},                   // shorter than four bytes
        {"xN-QRZabc.bin", valid},         // prefix not at the start
        {"N-QRZmagic.bin", badMagic},     // header probe fails
        {"N-QRZshort.bin", Bytes(valid.begin(), valid.begin() + 52)},
        {"N-QRZempty.bin", Bytes()},
    };
    for (const auto& [name, bytes] : files) {
        temp.Write("host/" + name, bytes);
    }
    // Both names carry the prefix and the inner file is valid, so taking the folder for a file or
    // descending into it would show up as an extra entry.
    temp.Write("host/N-QRZfolder.bin/N-QRZinner.bin", valid);  // folders are not entries, nor walked
    temp.Write("elsewhere/N-QRZtarget.bin", valid);
#ifndef _WIN32
    // The link and its target have different names: the entry has to be called N-QRZlink.otf after
    // the link, not N-QRZtarget.otf.
    fs::create_symlink(temp.Join("elsewhere/N-QRZtarget.bin"), temp.Join("host/N-QRZlink.bin"));
    // A plain open of a FIFO for reading waits for a writer, and none ever comes here, so a
    // catalogue that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(temp.Join("host/N-QRZfifo.bin").c_str(), 0600), 0);  // must not block
#endif

    RevisionCatalog& catalog = RevisionCatalog::InstanceForHost(temp.Join("host"));

    // Entries follow the listing order of the folder.
    std::map<std::string, std::string> expected = {
        {"N-QRZabc.bin", "N-QRZabc.otf"},     {"N-QRZdef", "N-QRZdef.otf"},
        {"N-QRZghi.old.bin", "N-QRZghi.old.otf"}, {"N-QRx.bin", "N-QRx.otf"},
    };
#ifndef _WIN32
    expected["N-QRZlink.bin"] = "N-QRZlink.otf";  // the administrator's own link in the host folder
#endif
    std::vector<std::string> expectedTargets;
    // The order in which a folder lists its files depends on the file system, so the expectation
    // is built from the real listing. Names missing from the map are those that must be refused,
    // and they drop out here.
    for (const std::string& name : ListingOrder(host)) {
        if (expected.count(name) != 0) {
            expectedTargets.push_back(expected.at(name));
        }
    }
    EXPECT_EQ(TargetNames(catalog), expectedTargets);
    for (size_t i = 0; i < catalog.EntryCount(); ++i) {
        const std::string path = catalog.EntryAt(i).revisionPath;
        // With 0 as its position, rfind can match at the very start alone, which makes this a test
        // for a leading host path.
        EXPECT_EQ(path.rfind(host, 0), 0u) << path;
    }
}

TEST_F(RevisionCatalogTest, FontNamesAreReadUpToTheirFirstZeroOrAllThirtyTwoBytes) {
    // Fills the name field to its last byte and leaves no zero in it. Reading the entry's fontName
    // as a C string further down works because the entry ends the name itself.
    const std::string full(32, 'N');
    temp.Write("host/N-QRZshort.bin", RevisionHeader("Tori", 7));
    temp.Write("host/N-QRZfull.bin", RevisionHeader(full, 0xFFFFFFFF));
    RevisionCatalog& catalog = RevisionCatalog::InstanceForHost(host);

    ASSERT_EQ(catalog.EntryCount(), 2u);
    // Looked up by font rather than by index, because the listing order of the two files is not
    // known.
    const catalog::RevisionEntry* shortName = catalog.FindEntryForFont("/f/N-QRZshort.otf");
    const catalog::RevisionEntry* fullName = catalog.FindEntryForFont("/f/N-QRZfull.otf");
    ASSERT_NE(shortName, nullptr);
    ASSERT_NE(fullName, nullptr);
    EXPECT_STREQ(shortName->fontName, "Tori");
    EXPECT_EQ(shortName->versionLimit, 7u);
    EXPECT_EQ(std::string(fullName->fontName), full);
    EXPECT_EQ(fullName->versionLimit, 0xFFFFFFFFu);
}

TEST_F(RevisionCatalogTest, DuplicateTargetNamesStayAndTheFirstListedIsFound) {
    // The last extension is replaced by .otf, so the .bin and the .dat file both lead to
    // N-QRZabc.otf.
    temp.Write("host/N-QRZabc.bin", RevisionHeader("FromBin"));
    temp.Write("host/N-QRZabc.dat", RevisionHeader("FromDat"));
    RevisionCatalog& catalog = RevisionCatalog::InstanceForHost(host);

    ASSERT_EQ(catalog.EntryCount(), 2u);
    EXPECT_STREQ(catalog.EntryAt(0).targetFileName, "N-QRZabc.otf");
    EXPECT_STREQ(catalog.EntryAt(1).targetFileName, "N-QRZabc.otf");
    const catalog::RevisionEntry* found = catalog.FindEntryForFont("/usr/share/fonts/N-QRZabc.otf");
    // Both entries have the same target name, so the address is what tells the first from the
    // second.
    EXPECT_EQ(found, &catalog.EntryAt(0));
    const std::string firstListed = ListingOrder(host).front();
    EXPECT_STREQ(found->fontName, firstListed == "N-QRZabc.bin" ? "FromBin" : "FromDat");
}

TEST_F(RevisionCatalogTest, FindEntryForFontComparesTheWholeFileNameExactly) {
    temp.Write("host/N-QRZabc.bin", RevisionHeader());
    RevisionCatalog& catalog = RevisionCatalog::InstanceForHost(host);

    EXPECT_EQ(catalog.FindEntryForFont("/fonts/N-QRZabc.otf"), &catalog.EntryAt(0));
    EXPECT_EQ(catalog.FindEntryForFont("N-QRZabc.otf"), &catalog.EntryAt(0));
    EXPECT_EQ(catalog.FindEntryForFont("/fonts/N-QRZabc.OTF"), nullptr);
    // Found by the search through the entry's name, but not that entry's font.
    EXPECT_EQ(catalog.FindEntryForFont("/fonts/N-QRZN-QRZabc.otf"), nullptr);
    // Nothing follows the last slash, so there is no file name left that could equal the entry's.
    EXPECT_EQ(catalog.FindEntryForFont("/fonts/N-QRZabc.otf/"), nullptr);
}

TEST_F(RevisionCatalogTest, RevisionPathsThatDoNotFitTheRecordAreSkipped) {
    // A host folder path so long that a name of `room` bytes exactly fills
    // the 259 usable bytes of revisionPath.
    std::string nested = "host";
    // The 1 counts the closing separator. Each turn adds seven bytes, so from a shorter start the
    // folder path ends up 200 to 206 bytes long.
    while (temp.Join(nested).size() + 1 < 200) {
        nested += "/deeper";
    }
    const std::string folder = temp.MakeFolder(nested);
    // One byte of the record is kept for the terminating zero. A folder path of 206 bytes leaves
    // 259 - 206 = 53 for the name.
    const size_t room = catalog::kCatalogPathSize - 1 - folder.size();
    // Fails when the temporary folder's own path is already so long that no useful name fits
    // behind it.
    ASSERT_GE(room, 20u);
    // The prefix and the extension take 5 + 4 = 9 bytes, so with a room of 53 there are 44 letters
    // and the name is exactly 53 long. The other name has one letter more and misses by a single
    // byte.
    const std::string fits = "N-QRZ" + std::string(room - 9, 'a') + ".bin";
    const std::string tooLong = "N-QRZ" + std::string(room - 8, 'b') + ".bin";
    ASSERT_EQ((folder + fits).size(), catalog::kCatalogPathSize - 1);
    temp.Write(nested + "/" + fits, RevisionHeader());
    temp.Write(nested + "/" + tooLong, RevisionHeader());

    RevisionCatalog& catalog = RevisionCatalog::InstanceForHost(folder);
    ASSERT_EQ(catalog.EntryCount(), 1u);
    EXPECT_EQ(std::string(catalog.EntryAt(0).revisionPath), folder + fits);
}

TEST_F(RevisionCatalogTest, IndexesOutsideTheListsFailLoudly) {
    temp.Write("host/N-QRZabc.bin", RevisionHeader());
    RevisionCatalog& catalog = RevisionCatalog::InstanceForHost(host);
    EXPECT_NO_THROW(catalog.EntryAt(0));
    EXPECT_THROW(catalog.EntryAt(1), std::out_of_range);
    // The cast gives the largest size_t, for which a bounds check written as index + 1 > count
    // would wrap to 0 and let it pass.
    EXPECT_THROW(catalog.EntryAt(static_cast<size_t>(-1)), std::out_of_range);
    // This test adds no found font, so that list is empty and even index 0 lies outside it.
    EXPECT_EQ(catalog.FoundFontCount(), 0u);
    EXPECT_THROW(catalog.FoundFontAt(0), std::out_of_range);
}

}  // namespace
}  // namespace kanafix::testing
