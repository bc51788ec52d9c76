// The search across the drives: the order of the texts, which drives and
// folders are walked, which files are opened and which are recorded.
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "catalog/catalog_fixture.h"
#include "support/child_process.h"

namespace kanafix::testing {
namespace {

using catalog::CompletedFolderCount;
using catalog::RevisionCatalog;
using platform::DriveType;
namespace fs = std::filesystem;

// A relative path written with '/' in the system's own form.
std::string Native(std::string path) {
    std::replace(path.begin(), path.end(), '/', platform::PathSeparator());
    return path;
}

class FontSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp.Write("host/N-QRZabc.bin", RevisionHeader("Torivane", 0x00010000));
        scoped = std::make_unique<ScopedFake<WatchingPlatform>>(fake);
    }
    void TearDown() override {
        scoped.reset();
        RevisionCatalog::Release();
    }

    // The catalogue of the host folder; the reads that built it are not
    // counted as reads of the search.
    RevisionCatalog& Catalog() {
        RevisionCatalog& catalog = RevisionCatalog::InstanceForHost(temp.Join("host"));
        fake.reads.clear();
        return catalog;
    }

    // A folder of the temporary tree, made on demand, ending with '/'.
    std::string Folder(const std::string& relative) { return temp.MakeFolder(relative); }
    std::string Font(const std::string& relative, const Bytes& bytes = EligibleFont()) {
        return temp.Write(relative, bytes);
    }

    // Brings the process-wide completed-folder counter to a multiple of 3 by
    // walking a chain of just enough folders.
    void AlignCounterToThree() {
        const uint32_t missing = (3 - CompletedFolderCount() % 3) % 3;
        std::string chain = "align" + std::to_string(alignRuns++);
        const std::string root = Folder(chain);
        for (uint32_t i = 0; i < missing; ++i) {
            chain += "/c";
        }
        Folder(chain);
        Recorder ignored;
        RevisionCatalog::InstanceForHost(temp.Join("host")).SearchFolder(root, Recorder::Callback, &ignored);
        ASSERT_EQ(CompletedFolderCount() % 3, 0u);
    }

    TempDir temp;
    WatchingPlatform fake;
    std::unique_ptr<ScopedFake<WatchingPlatform>> scoped;
    int alignRuns = 0;
};

TEST_F(FontSearchTest, EveryDriveIsReportedFirstThenOnlyFixedDrivesAreWalkedInListOrder) {
    const std::string a = Folder("a"), c = Folder("c"), d = Folder("d"), e = Folder("e");
    for (const char* drive : {"a", "c", "d", "e"}) {
        Font(std::string(drive) + "/N-QRZabc.otf");
    }
    fake.drives = std::vector<platform::Drive>{
        {a, DriveType::Removable}, {c, DriveType::Fixed}, {d, DriveType::CdRom}, {e, DriveType::Fixed}};

    RevisionCatalog& catalog = Catalog();
    Recorder recorder;
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);

    ASSERT_GE(recorder.texts.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(recorder.texts.begin(), recorder.texts.begin() + 4),
              (std::vector<std::string>{DriveText(a), DriveText(c), DriveText(d), DriveText(e)}));
    EXPECT_EQ(FoundPaths(catalog), (std::vector<std::string>{c + "N-QRZabc.otf", e + "N-QRZabc.otf"}));
    EXPECT_EQ(catalog.driveStrings, (std::vector<std::string>{a, c, d, e}));
    EXPECT_EQ(catalog.fixedDrives, (std::map<size_t, int>{{1, 3}, {3, 3}}));
    EXPECT_EQ(catalog.FoundFontAt(0).skip, 0u);

    // Without a callback the search runs the same way, silently.
    catalog.foundFonts.clear();
    catalog.SearchInstalledFonts(nullptr, nullptr);
    EXPECT_EQ(FoundPaths(catalog), (std::vector<std::string>{c + "N-QRZabc.otf", e + "N-QRZabc.otf"}));
}

TEST_F(FontSearchTest, NoFixedDriveReportsTheDrivesAndWalksNothing) {
    const std::string a = Folder("a");
    Font("a/N-QRZabc.otf");
    fake.drives = std::vector<platform::Drive>{{a, DriveType::Remote}, {Folder("r"), DriveType::RamDisk}};
    RevisionCatalog& catalog = Catalog();
    const uint32_t before = CompletedFolderCount();
    Recorder recorder;
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);
    EXPECT_EQ(recorder.texts.size(), 2u);
    EXPECT_EQ(CompletedFolderCount(), before);
    EXPECT_TRUE(fake.reads.empty());
    EXPECT_EQ(catalog.FoundFontCount(), 0u);
}

TEST_F(FontSearchTest, GivenRootsAreSearchedInsteadOfTheMachinesDrivesInTheOrderGiven) {
    const std::string c = Folder("c"), e = Folder("e");
    Font("c/N-QRZabc.otf");
    Font("e/N-QRZabc.otf");
    Font("machine/N-QRZabc.otf");
    fake.drives = std::vector<platform::Drive>{{Folder("machine"), DriveType::Fixed}};

    // Roots are given without their final separator, or (where links are
    // made freely) through a link; each is resolved once and walked as a
    // fixed drive.
#ifdef _WIN32
    const std::string link = e;
#else
    const std::string link = temp.Join("to-e");
    fs::create_directory_symlink(e, link);
#endif
    const std::vector<platform::Drive> roots = catalog::FoldersAsFixedDrives({link, c.substr(0, c.size() - 1)});
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0].type, DriveType::Fixed);
    EXPECT_EQ(roots[1].type, DriveType::Fixed);
#ifndef _WIN32
    EXPECT_EQ(roots[0].root, e);
    EXPECT_EQ(roots[1].root, c);
#endif
    const std::string first = roots[0].root, second = roots[1].root;

    RevisionCatalog& catalog = Catalog();
    Recorder recorder;
    catalog.SearchInstalledFonts(roots, {}, recorder);
    ASSERT_GE(recorder.texts.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(recorder.texts.begin(), recorder.texts.begin() + 2),
              (std::vector<std::string>{DriveText(first), DriveText(second)}));
    EXPECT_EQ(FoundPaths(catalog), (std::vector<std::string>{first + "N-QRZabc.otf", second + "N-QRZabc.otf"}));
    EXPECT_EQ(catalog.driveStrings, (std::vector<std::string>{first, second}));
}

TEST_F(FontSearchTest, AnUnavailableDriveListEndsTheSearchSilently) {
    Font("c/N-QRZabc.otf");
    fake.drivesUnavailable = true;
    RevisionCatalog& catalog = Catalog();
    Recorder recorder;
    EXPECT_EQ(catalog.ListDrives(Recorder::Callback, &recorder), 0);
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);
    EXPECT_TRUE(recorder.texts.empty());
    EXPECT_EQ(catalog.FoundFontCount(), 0u);
}

TEST_F(FontSearchTest, FolderTextsFollowEveryThirdCompletedFolderInPostOrderAcrossDrives) {
    AlignCounterToThree();
    // First fixed drive: two sub-folders, none deeper: no text, count + 2.
    const std::string c = Folder("c");
    Folder("c/one");
    Folder("c/two");
    // Second fixed drive: a chain; its first completed folder (the deepest)
    // makes the third, then every third after it.
    const std::string e = Folder("e");
    Folder("e/x/y/z/w/v");
    fake.drives = std::vector<platform::Drive>{{c, DriveType::Fixed}, {e, DriveType::Fixed}};
    const uint32_t before = CompletedFolderCount();

    RevisionCatalog& catalog = Catalog();
    Recorder recorder;
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);

    EXPECT_EQ(recorder.texts, (std::vector<std::string>{DriveText(c), DriveText(e),
                                                        FolderText(e + Native("x/y/z/w/v/")),
                                                        FolderText(e + Native("x/y/"))}));
    EXPECT_EQ(CompletedFolderCount(), before + 7);
}

TEST_F(FontSearchTest, AStopDuringTheDriveTextsWalksNothing) {
    const std::string c = Folder("c"), e = Folder("e");
    Font("c/N-QRZabc.otf");
    fake.drives = std::vector<platform::Drive>{{c, DriveType::Fixed}, {e, DriveType::Fixed}};
    RevisionCatalog& catalog = Catalog();
    const uint32_t before = CompletedFolderCount();
    Recorder recorder;
    recorder.stopAt = [&](const std::string& text) { return text == DriveText(c); };
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);

    EXPECT_EQ(recorder.texts, std::vector<std::string>{DriveText(c)});
    EXPECT_EQ(catalog.FoundFontCount(), 0u);
    EXPECT_TRUE(fake.reads.empty());
    EXPECT_EQ(CompletedFolderCount(), before);
}

TEST_F(FontSearchTest, AStopDuringTheWalkEndsEverythingAndKeepsWhatWasFound) {
    AlignCounterToThree();
    const std::string c = Folder("c"), e = Folder("e");
    const std::string deep = Font("c/x/y/z/N-QRZabc.otf");
    Font("e/N-QRZabc.otf");
    fake.drives = std::vector<platform::Drive>{{c, DriveType::Fixed}, {e, DriveType::Fixed}};
    RevisionCatalog& catalog = Catalog();
    const uint32_t before = CompletedFolderCount();
    Recorder recorder;
    recorder.stopAt = [&](const std::string& text) { return text == FolderText(c + Native("x/")); };
    EXPECT_EQ(catalog.ListDrives(Recorder::Callback, &recorder), 1);
    EXPECT_EQ(catalog.SearchFixedDrives(Recorder::Callback, &recorder), 0);

    // z, y, x completed; the text for x asked to stop: nothing after it.
    EXPECT_EQ(recorder.texts.back(), FolderText(c + Native("x/")));
    EXPECT_EQ(recorder.texts.size(), 3u);
    EXPECT_EQ(FoundPaths(catalog), std::vector<std::string>{deep});
    EXPECT_EQ(CompletedFolderCount(), before + 3);
}

// A tree of many folders, walked by several threads: the fonts, the records
// and the folder texts come in the order of a walk on one thread, taken
// here from the listings themselves.
class ParallelSearchTest : public FontSearchTest {
protected:
    // 30 folders of 6 sub-folders each; fonts (some already revised) here
    // and there, so that walkers finish them in no particular order.
    void MakeTree() {
        root = Folder("tree");
        for (int top = 0; top < 30; ++top) {
            for (int sub = 0; sub < 6; ++sub) {
                const std::string folder = "tree/t" + std::to_string(top) + "/s" + std::to_string(sub);
                Folder(folder);
                if ((top * 7 + sub) % 5 == 0) {
                    eligible.insert(Font(folder + "/N-QRZabc.otf"));
                } else if ((top + sub) % 7 == 0) {
                    revised.insert(Font(folder + "/N-QRZabc.otf", EligibleFont("Torivane", 0x00020000)));
                }
            }
        }
        fake.drives = std::vector<platform::Drive>{{root, DriveType::Fixed}};
    }

    // The walk on one thread: each folder's names in listing order, a
    // sub-folder walked where it is listed and counted once walked.
    void ExpectedWalk(const std::string& folder, uint32_t& counter) {
        for (const std::string& name : ListingOrder(folder)) {
            const std::string path = folder + name;
            if (fs::is_directory(path)) {
                const std::string sub = path + platform::PathSeparator();
                ExpectedWalk(sub, counter);
                if (++counter % 3 == 0) {
                    texts.push_back(FolderText(sub));
                    fontsAtText.push_back(fonts.size());
                    counterAtText.push_back(counter);
                }
            } else if (eligible.count(path) != 0) {
                fonts.push_back(path);
            } else if (revised.count(path) != 0) {
                passed.push_back(path);
            }
        }
    }

    std::string root;
    std::set<std::string> eligible;
    std::set<std::string> revised;
    std::vector<std::string> fonts;   // expected, in walk order
    std::vector<std::string> passed;  // expected, in walk order
    std::vector<std::string> texts;   // expected folder texts, in order
    // For each folder text: the fonts found and the folders completed by then.
    std::vector<size_t> fontsAtText;
    std::vector<uint32_t> counterAtText;
};

TEST_F(ParallelSearchTest, ManyFoldersGiveTheOrderOfAWalkOnOneThread) {
    MakeTree();
    for (const unsigned walkers : {1u, 4u, 0u}) {
        SCOPED_TRACE("walkers " + std::to_string(walkers));
        RevisionCatalog& catalog = Catalog();
        fonts.clear();
        passed.clear();
        texts.clear();
        uint32_t counter = CompletedFolderCount();
        ExpectedWalk(root, counter);
        texts.insert(texts.begin(), DriveText(root));

        catalog::SearchOptions options;
        options.recordPassedOver = true;
        options.walkers = walkers;
        Recorder recorder;
        const catalog::SearchResult result = catalog.SearchInstalledFonts(options, recorder);

        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(FoundPaths(catalog), fonts);
        std::vector<std::string> passedPaths;
        for (const catalog::PassedOver& candidate : result.passedOver) {
            passedPaths.push_back(candidate.path);
        }
        EXPECT_EQ(passedPaths, passed);
        EXPECT_EQ(recorder.texts, texts);
        EXPECT_EQ(CompletedFolderCount(), counter);
        RevisionCatalog::Release();
    }
}

TEST_F(ParallelSearchTest, AStopDuringAParallelWalkEndsItThere) {
    MakeTree();
    RevisionCatalog& catalog = Catalog();
    uint32_t counter = CompletedFolderCount();
    ExpectedWalk(root, counter);
    // Stopped at the fifth folder text: the fonts found are those a walk
    // on one thread meets before it, and nothing is reported after it.
    ASSERT_GT(texts.size(), 8u);
    const size_t stopAt = 4;
    ASSERT_GT(fontsAtText[stopAt], 0u);
    ASSERT_LT(fontsAtText[stopAt], fonts.size());

    catalog::SearchOptions options;
    options.walkers = 4;
    Recorder recorder;
    recorder.stopAt = [&](const std::string& text) { return text == texts[stopAt]; };
    const catalog::SearchResult result = catalog.SearchInstalledFonts(options, recorder);

    EXPECT_TRUE(result.stopped);
    std::vector<std::string> reported = {DriveText(root)};
    reported.insert(reported.end(), texts.begin(), texts.begin() + stopAt + 1);
    EXPECT_EQ(recorder.texts, reported);
    EXPECT_EQ(FoundPaths(catalog), std::vector<std::string>(fonts.begin(), fonts.begin() + fontsAtText[stopAt]));
    EXPECT_EQ(CompletedFolderCount(), counterAtText[stopAt]);
}

TEST_F(FontSearchTest, OnlyFilesWhoseNamesMatchAnEntryAreOpened) {
    const std::string c = Folder("c");
    const std::string plain = Font("c/N-QRZabc.otf");
    const std::string nested = Font("c/N-QRZN-QRZabc.otf");  // its path ends with the target name
    Font("c/N-QRZother.otf");                                // prefix, no entry
    Font("c/N-QRZabc.OTF");                                  // case differs
    Font("c/n-qrzabc.otf");
    Font("c/xN-QRZabc.otf");                                 // ends with the target, no prefix
    Font("c/abc.otf");
    const std::string inFolder = Font("c/N-QRZabc.otf.d/N-QRZabc.otf");
    fs::create_directory(temp.Join("c/N-QRZabc.otf2"));
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(temp.Join("c/fifo.otf").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(temp.Join("c/N-QRZfifo").c_str(), 0600), 0);
#endif
    fake.drives = std::vector<platform::Drive>{{c, DriveType::Fixed}};

    RevisionCatalog& catalog = Catalog();
    Recorder recorder;
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);

    std::vector<std::string> reads = fake.reads;
    std::sort(reads.begin(), reads.end());
    std::vector<std::string> expected = {plain, nested, inFolder};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reads, expected);
    std::vector<std::string> found = FoundPaths(catalog);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
}

// A candidate of nearly 2 GiB, sparse except for an eligible font at its start: the
// eligibility test reads what it tests, not the whole file, and the search
// goes on to the next font.
TEST_F(FontSearchTest, AHugeSparseCandidateIsNotReadWhole) {
    const std::string c = Folder("c");
    const std::string huge = Font("c/h/N-QRZabc.otf");
    fs::resize_file(PathFromText(huge), (uint64_t{2} << 30) - 4096);  // within the size a font may have
    const std::string plain = Font("c/p/N-QRZabc.otf");
    fake.drives = std::vector<platform::Drive>{{c, DriveType::Fixed}};

#ifndef _WIN32
    rusage before {};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &before), 0);
#endif
    RevisionCatalog& catalog = Catalog();
    Recorder recorder;
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);
#ifndef _WIN32
    rusage after {};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &after), 0);
    // ru_maxrss is in KiB: reading the file whole would add 2 GiB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024);
#endif
    const std::vector<std::string> found = FoundPaths(catalog);
    EXPECT_NE(std::find(found.begin(), found.end(), plain), found.end());
}

TEST_F(FontSearchTest, TheSameFontInTwoFoldersIsFoundTwiceInWalkOrder) {
    const std::string c = Folder("c");
    const std::string upper = Font("c/a/N-QRZabc.otf");
    const std::string lower = Font("c/a/b/N-QRZabc.otf");
    fake.drives = std::vector<platform::Drive>{{c, DriveType::Fixed}};
    RevisionCatalog& catalog = Catalog();
    Recorder recorder;
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);

    const std::vector<std::string> order = ListingOrder(c + Native("a/"));
    const bool folderFirst = order.front() == "b";
    const std::vector<std::string> walkOrder =
        folderFirst ? std::vector<std::string>{lower, upper} : std::vector<std::string>{upper, lower};
    EXPECT_EQ(FoundPaths(catalog), walkOrder);
}

// A bind mount shows a folder of a drive a second time, as a drive of its
// own or inside the walk: its fonts are found once, so never revised twice.
TEST_F(FontSearchTest, AFolderShownTwiceIsWalkedOnce) {
    const std::string c = Folder("c");
    const std::string shared = Folder("c/shared");
    const std::string font = Font("c/shared/N-QRZabc.otf");
    for (const auto& drives : {std::vector<platform::Drive>{{c, DriveType::Fixed}, {shared, DriveType::Fixed}},
                               std::vector<platform::Drive>{{shared, DriveType::Fixed}, {c, DriveType::Fixed}}}) {
        fake.drives = drives;
        RevisionCatalog& catalog = Catalog();
        Recorder recorder;
        catalog.SearchInstalledFonts(Recorder::Callback, &recorder);

        EXPECT_EQ(FoundPaths(catalog), std::vector<std::string>{font}) << "first drive " << drives[0].root;
        // Walkers on other processors may have opened the copy under the
        // second path before the walk order kept the first: never more.
        EXPECT_GE(fake.reads.size(), 1u);
        EXPECT_LE(fake.reads.size(), 2u);
        RevisionCatalog::Release();
    }
}

TEST_F(FontSearchTest, AFileIsAddedOnceByTheFirstOfSeveralEntriesWithItsName) {
    // Three entries with the same target name; the font passes two of them.
    temp.Write("host/N-QRZabc.dat", RevisionHeader("Other"));
    temp.Write("host/N-QRZabc.old", RevisionHeader("Torivane", 0x00020000));
    const std::string c = Folder("c");
    const std::string font = Font("c/N-QRZabc.otf");
    fake.drives = std::vector<platform::Drive>{{c, DriveType::Fixed}};
    RevisionCatalog& catalog = Catalog();
    ASSERT_EQ(catalog.EntryCount(), 3u);
    Recorder recorder;
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);

    EXPECT_EQ(FoundPaths(catalog), std::vector<std::string>{font});
    // Tried in catalogue order up to the first entry that accepts it.
    size_t firstAccepting = 0;
    while (std::string(catalog.EntryAt(firstAccepting).fontName) != "Torivane") {
        ++firstAccepting;
    }
    EXPECT_EQ(fake.reads.size(), firstAccepting + 1);
}

#ifdef _WIN32
// Reparse points (junctions, links; under wine the host's links, which it
// shows as such) are neither followed nor tested.
TEST_F(FontSearchTest, LinksAreNeitherFollowedNorTested) {
    const std::optional<LinkSet> links = MakeLinkSet(temp, "search");
    if (!links) {
        GTEST_SKIP() << "links cannot be made here";
    }
    const std::string real = Font("source/N-QRZabc.otf");  // copied into the set
    fs::copy_file(PathFromText(real), PathFromText(links->real + "N-QRZabc.otf"));
    fs::copy_file(PathFromText(real), PathFromText(links->real + "file.otf"));
    fake.drives = std::vector<platform::Drive>{{links->folder, DriveType::Fixed}};
    RevisionCatalog& catalog = Catalog();
    const uint32_t before = CompletedFolderCount();
    Recorder recorder;
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);

    EXPECT_EQ(FoundPaths(catalog), std::vector<std::string>{links->real + "N-QRZabc.otf"});
    EXPECT_EQ(fake.reads, std::vector<std::string>{links->real + "N-QRZabc.otf"});
    EXPECT_EQ(CompletedFolderCount(), before + 1);  // real/ only, nothing through a link
}

// A drive root, which lists no "." or "..", is walked like any folder (the
// test prefix maps T: to a small folder of the build).
TEST_F(FontSearchTest, ADriveRootIsWalked) {
    const std::string root = "T:\\";
    if (!platform::Files().FolderDevice(root)) {
        GTEST_SKIP() << "no test drive T: here (scripts/wine-run.sh maps it)";
    }
    const std::string mine = "search-" + std::to_string(CurrentProcessId());
    const std::string atRoot = root + "N-QRZabc.otf";
    const std::string below = root + mine + "\\N-QRZabc.otf";
    fs::create_directories(PathFromText(root + mine));
    const Bytes font = EligibleFont();
    for (const std::string& path : {atRoot, below}) {
        std::ofstream(PathFromText(path), std::ios::binary)
            .write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
    }
    fake.drives = std::vector<platform::Drive>{{root, DriveType::Fixed}};
    RevisionCatalog& catalog = Catalog();
    Recorder recorder;
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);
    const std::vector<std::string> found = FoundPaths(catalog);
    fs::remove(PathFromText(atRoot));
    fs::remove_all(PathFromText(root + mine));

    EXPECT_NE(std::find(found.begin(), found.end(), atRoot), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), below), found.end());
    EXPECT_EQ(recorder.texts.front(), DriveText(root));
}

#else

TEST_F(FontSearchTest, SymbolicLinksAreNeitherFollowedNorTested) {
    const std::string c = Folder("c");
    const std::string outside = Folder("outside");
    const std::string real = Font("outside/N-QRZabc.otf");
    fs::create_directory_symlink(outside, temp.Join("c/linked"));
    fs::create_directory_symlink(c, temp.Join("c/loop"));
    fs::create_symlink(real, temp.Join("c/N-QRZabc.otf"));
    fake.drives = std::vector<platform::Drive>{{c, DriveType::Fixed}};
    RevisionCatalog& catalog = Catalog();
    const uint32_t before = CompletedFolderCount();
    Recorder recorder;
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);

    EXPECT_EQ(catalog.FoundFontCount(), 0u);
    EXPECT_TRUE(fake.reads.empty());
    EXPECT_EQ(CompletedFolderCount(), before);
}

#endif  // _WIN32

TEST_F(FontSearchTest, FoldersOnOtherFileSystemsAreLeftAlone) {
    const std::string c = Folder("c");
    const std::string mounted = Folder("c/mnt");
    Font("c/mnt/N-QRZabc.otf");
    const std::string kept = Font("c/kept/N-QRZabc.otf");
    fake.otherDevice = {mounted};
    fake.drives = std::vector<platform::Drive>{{c, DriveType::Fixed}};
    RevisionCatalog& catalog = Catalog();
    const uint32_t before = CompletedFolderCount();
    Recorder recorder;
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);

    EXPECT_EQ(FoundPaths(catalog), std::vector<std::string>{kept});
    EXPECT_EQ(CompletedFolderCount(), before + 1);  // kept/ only

    // Walked as a drive of its own, the mounted folder is searched.
    fake.drives = std::vector<platform::Drive>{{mounted, DriveType::Fixed}};
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);
    EXPECT_EQ(FoundPaths(catalog), (std::vector<std::string>{kept, mounted + "N-QRZabc.otf"}));
}

#ifndef _WIN32
// A mount point the mount table names is seen from its folder's listing and
// never opened (opening an automounted folder would mount it; a share that
// does not answer would hold the search). Folders the table puts no mount
// point in are listed without a look at each sub-folder, so a file system
// mounted after the table was read is opened, and left out then.
TEST_F(FontSearchTest, AMountPointIsLeftOutWhatTheMountTableSays) {
    const std::string c = Folder("c");
    const std::string mounted = Folder("c/mnt");
    Font("c/mnt/N-QRZabc.otf");
    Folder("c/mnt/below");
    const std::string kept = Font("c/kept/N-QRZabc.otf");
    fake.otherDevice = {mounted};
    fake.drives = std::vector<platform::Drive>{{c, DriveType::Fixed}};
    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> table;
        bool unreadable;
        bool opened;
    };
    const Case cases[] = {
        {"named in the mount table", std::vector<std::string>{"/", mounted}, false, false},
        {"mounted after the table was read", std::vector<std::string>{"/"}, false, true},
        {"no mount table", std::nullopt, true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        fake.mountPoints = test.table;
        fake.mountTableUnreadable = test.unreadable;
        fake.openedFolders.clear();
        RevisionCatalog& catalog = Catalog();
        catalog.foundFonts.clear();
        const uint32_t before = CompletedFolderCount();
        Recorder recorder;
        catalog.SearchInstalledFonts(Recorder::Callback, &recorder);

        EXPECT_EQ(FoundPaths(catalog), std::vector<std::string>{kept});
        EXPECT_EQ(CompletedFolderCount(), before + 1);  // kept/ only
        const auto& opened = fake.openedFolders;
        EXPECT_EQ(std::count(opened.begin(), opened.end(), mounted), test.opened ? 1 : 0);
        EXPECT_EQ(std::count(opened.begin(), opened.end(), mounted + "below/"), 0);
    }
}
#endif

TEST_F(FontSearchTest, AFolderThatCannotBeListedCountsAsWalked) {
    const std::string c = Folder("c");
    const std::string locked = Folder("c/locked");
    Font("c/locked/N-QRZabc.otf");
    Folder("c/locked/below");
    fake.unlistable = {locked};
    fake.drives = std::vector<platform::Drive>{{c, DriveType::Fixed}, {temp.Join("missing/"), DriveType::Fixed}};
    RevisionCatalog& catalog = Catalog();
    const uint32_t before = CompletedFolderCount();
    Recorder recorder;
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);

    EXPECT_EQ(catalog.FoundFontCount(), 0u);
    EXPECT_EQ(CompletedFolderCount(), before + 1);
    EXPECT_EQ(catalog.SearchFolder(temp.Join("missing/"), Recorder::Callback, &recorder), 1);
}

// What the tool reports of the candidates it passed over is what the search
// found through the folder it held, recorded with the reason.
TEST_F(FontSearchTest, PassedOverCandidatesAndFoldersAreRecordedWithTheirReason) {
    const std::string c = Folder("c");
    const std::string failing = Font("c/io/N-QRZabc.otf");
    const std::string revised = Font("c/revised/N-QRZabc.otf", EligibleFont("Torivane", 0x00020000));
    Font("c/other/N-QRZabc.otf", EligibleFont("Another", 0x00010000));
    const std::string found = Font("c/ok/N-QRZabc.otf");
    const std::string locked = Folder("c/locked");
    fake.unlistable = {locked};
    fake.failingReads = {failing};
    fake.drives = std::vector<platform::Drive>{{c, DriveType::Fixed}};
    RevisionCatalog& catalog = Catalog();
    catalog::SearchOptions options;
    options.recordPassedOver = true;
    Recorder recorder;
    const catalog::SearchResult result = catalog.SearchInstalledFonts(options, recorder);

    EXPECT_EQ(FoundPaths(catalog), std::vector<std::string>{found});
    ASSERT_EQ(result.found.size(), 1u);
    EXPECT_EQ(result.found[0], &catalog.FoundFontAt(0));
    std::map<std::string, const catalog::PassedOver*> passed;
    for (const catalog::PassedOver& candidate : result.passedOver) {
        passed[candidate.path] = &candidate;
    }
    ASSERT_EQ(passed.size(), 2u) << "another font is not reported";
    ASSERT_EQ(passed.count(failing), 1u);
    EXPECT_EQ(passed[failing]->why, RevisionCatalog::PassedOver::Why::Unreadable);
    EXPECT_EQ(passed[failing]->failure.error, WatchingPlatform::kInjectedReadError);
    ASSERT_EQ(passed.count(revised), 1u);
    EXPECT_EQ(passed[revised]->why, RevisionCatalog::PassedOver::Why::AlreadyRevised);
    EXPECT_EQ(passed[revised]->fontRevision, 0x00020000u);
    ASSERT_EQ(result.unsearched.size(), 1u);
    EXPECT_EQ(result.unsearched[0].path, locked);
    EXPECT_FALSE(result.unsearched[0].tooDeep);
}

// The walk enters folders down to a fixed depth and records the first
// folder it does not enter; a font just above the limit is still found.
TEST_F(FontSearchTest, FoldersBelowTheDepthLimitAreRecordedNotEntered) {
#ifdef _WIN32
    GTEST_SKIP() << "paths of 256 folders exceed what the Windows test folders allow";
#endif
    const std::string c = Folder("c");
    std::string deepest = "c";
    for (size_t level = 1; level <= catalog::kDeepestFolderLevel; ++level) {
        deepest += "/d";
    }
    const std::string lastFound = Font(deepest + "/N-QRZabc.otf");
    Font(deepest + "/d/N-QRZabc.otf");
    fake.drives = std::vector<platform::Drive>{{c, DriveType::Fixed}};
    RevisionCatalog& catalog = Catalog();
    catalog::SearchOptions options;
    options.recordPassedOver = true;
    Recorder recorder;
    const catalog::SearchResult result = catalog.SearchInstalledFonts(options, recorder);

    EXPECT_EQ(FoundPaths(catalog), std::vector<std::string>{lastFound});
    ASSERT_EQ(result.unsearched.size(), 1u);
    EXPECT_EQ(result.unsearched[0].path, Native(temp.Join(deepest + "/d/")));
    EXPECT_TRUE(result.unsearched[0].tooDeep);
}

TEST_F(FontSearchTest, FoundPathsThatDoNotFitTheRecordAreSkippedUnopened) {
    // Nest folders until a font named N-QRZabc.otf fills exactly 1023 bytes
    // (kept) and a sibling folder one byte longer gives 1024 (skipped).
    const std::string c = Folder("c");
    const std::string name = "N-QRZabc.otf";
    std::string nested = "c";
    while (temp.Join(nested).size() + 1 + 100 + 1 + name.size() + 10 < catalog::kFoundPathSize - 1) {
        nested += "/" + std::string(100, 'n');
    }
    const size_t base = temp.Join(nested).size() + 1;  // with the '/'
    const size_t last = catalog::kFoundPathSize - 1 - base - 1 - name.size();
    const std::string fits = Font(nested + "/" + std::string(last, 'f') + "/" + name);
    const std::string tooLong = Font(nested + "/" + std::string(last + 1, 'g') + "/" + name);
    ASSERT_EQ(fits.size(), catalog::kFoundPathSize - 1);
    ASSERT_EQ(tooLong.size(), catalog::kFoundPathSize);
    fake.drives = std::vector<platform::Drive>{{c, DriveType::Fixed}};
    RevisionCatalog& catalog = Catalog();
    Recorder recorder;
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);

    EXPECT_EQ(FoundPaths(catalog), std::vector<std::string>{fits});
    EXPECT_EQ(fake.reads, std::vector<std::string>{fits});
}

// The rule --exclude documents, case by case.
TEST(FolderPattern, MatchesNamesTailsAndWholePaths) {
    struct Case {
        const char* pattern;
        const char* folder;
        bool matches;
    };
    const Case cases[] = {
        {"node_modules", "/srv/app/node_modules/", true},   // a name, at any depth
        {"node_modules", "/srv/app/node_modules2/", false},
        {"node_modules", "/srv/node_modules/app/", false},  // the folder itself, not what lies below
        {"build*", "/home/u/build-release", true},
        {"src/test*", "/home/u/src/tests/", true},           // a tail of components
        {"src/test*", "/home/u/mysrc/tests/", false},        // at a component boundary only
        {"/home/*/src", "/home/u/src/", true},               // from the top: the whole path
        {"/home/*/src", "/home/u/w/src/", true},             // '*' crosses separators
        {"/home/*/src", "/srv/home/u/src/", false},
        {"/home/u/", "/home/u", true},                       // trailing separators do not count
        {"?ests", "/a/tests/", true},
        {"t[a-e]sts", "/a/tests/", true},
        {"t[!e]sts", "/a/tests/", false},
        {"t[!e]sts", "/a/tasts/", true},
        {"Tests", "/a/tests/", false},                       // bytes exactly: case matters
        {"", "/a/tests/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(catalog::FolderMatchesPattern(Native(c.pattern), Native(c.folder)), c.matches)
            << c.pattern << " on " << c.folder;
    }
#ifndef _WIN32
    EXPECT_TRUE(catalog::FolderMatchesPattern("a\\*b", "/x/a*b"));
    EXPECT_FALSE(catalog::FolderMatchesPattern("a\\*b", "/x/aXb"));
#else
    // A drive's root is matched as itself, not as the drive's current folder.
    EXPECT_TRUE(catalog::FolderMatchesPattern("C:\\", "C:\\"));
    EXPECT_TRUE(catalog::FolderMatchesPattern("C:/", "C:\\"));
    EXPECT_FALSE(catalog::FolderMatchesPattern("C:", "C:\\"));
    EXPECT_FALSE(catalog::FolderMatchesPattern("C:\\", "C:\\Windows\\"));
    EXPECT_TRUE(catalog::FolderMatchesPattern("C:\\*", "C:\\Windows\\"));
#endif
}

// Excluded folders are not entered (a root that matches is not searched at
// all) and are recorded with the pattern that left them out.
TEST_F(FontSearchTest, ExcludedFoldersAreNotEnteredAndAreRecorded) {
    const std::string c = Folder("c");
    const std::string kept = Font("c/kept/N-QRZabc.otf");
    Font("c/node_modules/deep/N-QRZabc.otf");
    Font("c/src/tests/N-QRZabc.otf");
    const std::string other = Folder("other");
    Font("other/N-QRZabc.otf");
    RevisionCatalog& catalog = Catalog();
    catalog::SearchOptions options;
    options.recordPassedOver = true;
    options.scope.excludePatterns = {"node_modules", Native("src/test*"), other};
    Recorder recorder;
    const catalog::SearchResult result =
        catalog.SearchInstalledFonts(catalog::FoldersAsFixedDrives({c, other}), options, recorder);

    EXPECT_EQ(FoundPaths(catalog), std::vector<std::string>{kept});
    std::vector<std::string> excluded;
    for (const catalog::ExcludedFolder& folder : result.excluded) {
        excluded.push_back(folder.path + " " + folder.pattern);
    }
    std::sort(excluded.begin(), excluded.end());
    std::vector<std::string> expected = {c + "node_modules" + Native("/") + " node_modules",
                                         c + Native("src/tests/") + " " + Native("src/test*"),
                                         other + " " + other};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(excluded, expected);
    for (const std::string& read : fake.reads) {
        EXPECT_EQ(read, kept) << "opened a file in an excluded folder";
    }
}

// Below a given root, a file system the machine lists as a fixed drive is
// entered, unless the walk keeps to one file system; others never are.
TEST_F(FontSearchTest, FixedDrivesMountedBelowAGivenRootAreEnteredUnlessOneFileSystem) {
    const std::string c = Folder("c");
    const std::string fixedMount = Folder("c/local");
    const std::string remoteMount = Folder("c/remote");
    const std::string local = Font("c/local/N-QRZabc.otf");
    Font("c/remote/N-QRZabc.otf");
    const std::string kept = Font("c/kept/N-QRZabc.otf");
    fake.otherDevice = {fixedMount, remoteMount};
    fake.drives = std::vector<platform::Drive>{
        {c, DriveType::Fixed}, {fixedMount, DriveType::Fixed}, {remoteMount, DriveType::Remote}};
    for (const bool oneFileSystem : {false, true}) {
        SCOPED_TRACE(oneFileSystem ? "one file system" : "fixed mounts entered");
        RevisionCatalog& catalog = Catalog();
        catalog.foundFonts.clear();
        catalog::SearchOptions options;
        options.recordPassedOver = true;
        options.scope.oneFileSystem = oneFileSystem;
        Recorder recorder;
        const catalog::SearchResult result =
            catalog.SearchInstalledFonts(catalog::FoldersAsFixedDrives({c}), options, recorder);

        std::vector<std::string> found = FoundPaths(catalog);
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected = oneFileSystem ? std::vector<std::string>{kept}
                                                          : std::vector<std::string>{kept, local};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        std::vector<std::string> leftOut;
        for (const catalog::ExcludedFolder& folder : result.excluded) {
            EXPECT_TRUE(folder.pattern.empty());
            leftOut.push_back(folder.path);
        }
        std::sort(leftOut.begin(), leftOut.end());
        EXPECT_EQ(leftOut, oneFileSystem ? (std::vector<std::string>{fixedMount, remoteMount})
                                         : std::vector<std::string>{});
    }
    // The machine's own search (the wizard's) walks each drive by itself.
    RevisionCatalog& catalog = Catalog();
    catalog.foundFonts.clear();
    Recorder recorder;
    catalog.SearchInstalledFonts(Recorder::Callback, &recorder);
    std::vector<std::string> found = FoundPaths(catalog);
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = {kept, local};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace kanafix::testing
