// From the search to the revision: a found font is revised with the revision
// file that accepted it, in the folder the search saw, only while it still
// passes the eligibility test.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine_fixture.h"
#include "revise/font_reviser.h"
#include "revise/revise_in_memory.h"

namespace kanafix::revise {
namespace {

using testing::Bytes;
namespace fs = std::filesystem;

class FoundFontTest : public testing::EngineTest {
protected:
    // Searches the `fonts` folder as the one fixed drive.
    catalog::RevisionCatalog& Search() {
        catalog::RevisionCatalog& catalog = catalog::RevisionCatalog::InstanceForHost(dir.Join("host"));
        fake.drives = std::vector<platform::Drive>{{dir.MakeFolder("fonts"), platform::DriveType::Fixed}};
        catalog.SearchInstalledFonts(nullptr, nullptr);
        return catalog;
    }

    RevisionStatus ReviseFound(const catalog::RevisionCatalog& catalog, size_t index) {
        return FontReviser::ReviseFont(catalog.MakeRevisionTarget(catalog.FoundFontAt(index)), {}).status;
    }
};

#ifndef _WIN32
// A user swaps a folder of their own for a link to another folder between
// the search and the revision: nothing there or here is touched.
TEST_F(FoundFontTest, AFolderSwappedForALinkAfterTheSearchGives2) {
    fontPath = dir.Write("fonts/user/N-QRZabc.otf", pair.installed);
    dir.Write("host/N-QRZabc.bin", pair.revision);
    catalog::RevisionCatalog& catalog = Search();
    ASSERT_EQ(catalog.FoundFontCount(), 1u);

    const std::string outside = dir.Write("system/N-QRZabc.otf", pair.installed);
    ASSERT_EQ(::chmod(outside.c_str(), 0600), 0);
    fs::rename(dir.Join("fonts/user"), dir.Join("fonts/user-moved"));
    fs::create_directory_symlink(dir.Join("system"), dir.Join("fonts/user"));

    const RevisionOutcome outcome = FontReviser::ReviseFont(catalog.MakeRevisionTarget(catalog.FoundFontAt(0)), {});
    EXPECT_EQ(outcome.status,
              kStatusNotInstalled);
    EXPECT_EQ(outcome.failure.step, platform::FileStep::OpenFontFolder);
    EXPECT_EQ(outcome.failure.error, platform::FileError::IsLink);
    EXPECT_EQ(outcome.changed, ChangedSinceSearch::Replaced);
    EXPECT_EQ(testing::ReadFileBytes(outside), pair.installed);
    EXPECT_EQ(fs::status(outside).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(testing::ReadFileBytes(dir.Join("fonts/user-moved/N-QRZabc.otf")), pair.installed);
    fs::remove(dir.Join("fonts/user"));
}
#endif

// The path the search took to a font's folder leads through a link (on
// Windows a reparse point) when the font is revised: it is refused as a
// link, hence as a font replaced since the search, and the font is as it was.
TEST_F(FoundFontTest, AFolderReachedThroughALinkAfterTheSearchIsALink) {
    const std::optional<testing::LinkSet> links = testing::MakeLinkSet(dir, "found-font");
    if (!links) {
        GTEST_SKIP() << "links cannot be made here";
    }
    fontPath = links->real + "N-QRZabc.otf";
    {
        std::ofstream out(testing::PathFromText(fontPath), std::ios::binary);
        out.write(reinterpret_cast<const char*>(pair.installed.data()),
                  static_cast<std::streamsize>(pair.installed.size()));
    }
    dir.Write("host/N-QRZabc.bin", pair.revision);
    catalog::RevisionCatalog& catalog = catalog::RevisionCatalog::InstanceForHost(dir.Join("host"));
    fake.drives = std::vector<platform::Drive>{{links->folder, platform::DriveType::Fixed}};
    catalog.SearchInstalledFonts(nullptr, nullptr);
    ASSERT_EQ(catalog.FoundFontCount(), 1u);  // real/ only: the search follows no link
    RevisionTarget target = catalog.MakeRevisionTarget(catalog.FoundFontAt(0));
    ASSERT_EQ(target.fontPath, fontPath);
    target.fontPath = links->folderLink + platform::kPathSeparator + "N-QRZabc.otf";

    const RevisionOutcome outcome = FontReviser::ReviseFont(target, {});
    EXPECT_EQ(outcome.status, kStatusNotInstalled);
    EXPECT_EQ(outcome.failure.step, platform::FileStep::OpenFontFolder);
    EXPECT_EQ(outcome.failure.error, platform::FileError::IsLink)
        << texts::FileErrorText(outcome.failure.error, texts::Language::English) << ": " << outcome.failure.reason;
    EXPECT_EQ(outcome.changed, ChangedSinceSearch::Replaced);
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.installed);
}

// Another real folder put in place of the one the search saw is refused:
// nothing in either is touched.
TEST_F(FoundFontTest, AFolderReplacedAfterTheSearchGives2) {
    fontPath = dir.Write("fonts/user/N-QRZabc.otf", pair.installed);
    dir.Write("host/N-QRZabc.bin", pair.revision);
    catalog::RevisionCatalog& catalog = Search();
    ASSERT_EQ(catalog.FoundFontCount(), 1u);
    fs::rename(testing::PathFromText(dir.Join("fonts/user")), testing::PathFromText(dir.Join("fonts/user-moved")));
    dir.Write("fonts/user/N-QRZabc.otf", pair.installed);
    const RevisionOutcome outcome = FontReviser::ReviseFont(catalog.MakeRevisionTarget(catalog.FoundFontAt(0)), {});
    EXPECT_EQ(outcome.status,
              kStatusNotInstalled);
    EXPECT_EQ(outcome.failure.step, platform::FileStep::OpenFontFolder);
    EXPECT_EQ(testing::ReadFileBytes(dir.Join("fonts/user/N-QRZabc.otf")), pair.installed);
    EXPECT_EQ(testing::ReadFileBytes(dir.Join("fonts/user-moved/N-QRZabc.otf")), pair.installed);
}

// Japanese characters in every position of the paths: the host folder and
// its revision file, the font's folders and file name, the temporary folder.
TEST_F(FoundFontTest, JapaneseNamesInEveryPathPositionAreRevised) {
    fake.tempFolder = dir.MakeFolder("一時フォルダ");
    const std::string host = dir.MakeFolder("改訂ファイル");
    dir.Write("改訂ファイル/N-QRZ明朝.bin", pair.revision);
    fontPath = dir.Write("フォント/書体/N-QRZ明朝.otf", pair.installed);
    catalog::RevisionCatalog& catalog = catalog::RevisionCatalog::InstanceForHost(host);
    fake.drives = std::vector<platform::Drive>{{dir.MakeFolder("フォント"), platform::DriveType::Fixed}};
    catalog.SearchInstalledFonts(nullptr, nullptr);
    ASSERT_EQ(catalog.FoundFontCount(), 1u);
    EXPECT_EQ(std::string(catalog.FoundFontAt(0).path), fontPath);

    const RevisionTarget target = catalog.MakeRevisionTarget(catalog.FoundFontAt(0));
    const RevisionOutcome dryRun = FontReviser::DryRunFont(target, {});
    EXPECT_EQ(dryRun.status, kStatusOk) << dryRun.failure.reason;
    EXPECT_TRUE(testing::NamesIn(fake.tempFolder).empty());
    const RevisionOutcome revised = FontReviser::ReviseFont(target, {});
    EXPECT_EQ(revised.status, kStatusOk) << texts::FileStepText(revised.failure.step, texts::Language::English)
                                         << ": " << revised.failure.reason;
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.expected);
}

// The file changed after the search: the revision file no longer applies
// (here it was revised already by another run), and it is left as it is.
TEST_F(FoundFontTest, AFontChangedAfterTheSearchIsTestedAgainAndLeftAlone) {
    fontPath = dir.Write("fonts/N-QRZabc.otf", pair.installed);
    dir.Write("host/N-QRZabc.bin", pair.revision);
    catalog::RevisionCatalog& catalog = Search();
    ASSERT_EQ(catalog.FoundFontCount(), 1u);
    dir.Write("fonts/N-QRZabc.otf", pair.expected);  // fontRevision 2.0, above the limit
    EXPECT_EQ(ReviseFound(catalog, 0), kStatusFontUnusable);
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.expected);
}

// A copy found because its path ends with the target name is revised with
// the revision file that accepted it, like any other copy.
TEST_F(FoundFontTest, ACopyFoundByTheEndOfItsNameIsRevisedWithItsRevisionFile) {
    const std::string decoy = dir.Write("fonts/N-QRZold-N-QRZabc.otf", pair.installed);
    fontPath = dir.Write("fonts/N-QRZabc.otf", pair.installed);
    dir.Write("host/N-QRZabc.bin", pair.revision);
    catalog::RevisionCatalog& catalog = Search();
    ASSERT_EQ(catalog.FoundFontCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(catalog.FindEntryForFont(catalog.FoundFontAt(i)), nullptr);
        EXPECT_EQ(ReviseFound(catalog, i), kStatusOk) << catalog.FoundFontAt(i).path;
    }
    EXPECT_EQ(testing::ReadFileBytes(decoy), pair.expected);
    EXPECT_EQ(testing::ReadFileBytes(fontPath), pair.expected);
}

// Two revision files of the same stem for two fonts of the same file name:
// each font is revised with the one that accepted it.
TEST_F(FoundFontTest, RevisionFilesOfTheSameStemEachReviseTheirOwnFont) {
    const auto make = [](const std::string& name, uint8_t seed) {
        testing::SampleFontOptions old;
        old.fifthText = name;
        testing::SampleFontOptions revised = old;
        revised.fontRevision = 0x00020000;
        revised.contentSeed = seed;
        const Bytes installed = testing::SampleFont(old);
        const Bytes expected = testing::SampleFont(revised);
        return std::make_pair(installed, testing::BuildRevisionFile(
                                             testing::RevisionBetween(installed, expected, name)));
    };
    const auto [fontA, revisionA] = make("Torivane-a", 3);
    const auto [fontB, revisionB] = make("Torivane-b", 4);
    dir.Write("host/N-QRZa.bin", revisionA);
    dir.Write("host/N-QRZa.old", revisionB);
    const std::string pathA = dir.Write("fonts/one/N-QRZa.otf", fontA);
    const std::string pathB = dir.Write("fonts/two/N-QRZa.otf", fontB);
    catalog::RevisionCatalog& catalog = Search();
    ASSERT_EQ(catalog.FoundFontCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(ReviseFound(catalog, i), kStatusOk) << catalog.FoundFontAt(i).path;
    }
    std::vector<uint8_t> out;
    ASSERT_EQ(ReviseInMemory(fontA, revisionA, out), kStatusOk);
    EXPECT_EQ(testing::ReadFileBytes(pathA), out);
    ASSERT_EQ(ReviseInMemory(fontB, revisionB, out), kStatusOk);
    EXPECT_EQ(testing::ReadFileBytes(pathB), out);
}

}  // namespace
}  // namespace kanafix::revise
