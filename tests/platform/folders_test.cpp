/*
 * Checks how folders are listed and how the device a folder lies on is found, against real entries
 * in a temporary folder. ListAll drains a listing into a map by name, which the tests then query
 * for types and devices. Links must be reported as links and never followed, and whatever is not a
 * folder gives no listing and no device. Cases that need links come last in the listing test,
 * since it is skipped from there on where links cannot be made.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/temp_dir_fixture.h"

namespace kanafix::platform {
namespace {

namespace fs = std::filesystem;
using testing::PathFromText;

// Returns an empty map if the folder cannot be listed; the failure is already recorded by then,
// and a later at() on the map throws.
std::map<std::string, FolderEntry> ListAll(FileServices& sys, const std::string& folder) {
    std::map<std::string, FolderEntry> entries;
    auto listing = sys.ListFolder(folder);
    EXPECT_NE(listing, nullptr) << folder;
    if (listing == nullptr) {
        return entries;
    }
    FolderEntry entry;
    while (listing->Next(entry)) {
        // A map would hide a name that is listed twice, so the name is looked up before it is
        // stored.
        EXPECT_EQ(entries.count(entry.name), 0u) << "listed twice: " << entry.name;
        entries[entry.name] = entry;
    }
    return entries;
}

TEST(ListFolder, ReportsEveryEntryWithItsTypeAndNeverFollowsLinks) {
    SystemFiles sys;
    testing::TempDir dir;
    dir.Write("N-QRZabc.otf", "font");
    const std::string sub = dir.MakeFolder("sub");
    dir.Write("sub/inner", "x");
    for (const std::string& folder : {dir.folder(), dir.Join("sub")}) {
        SCOPED_TRACE(folder);
        const auto entries = ListAll(sys, folder);
        // "." is listed as a folder; the listing spends no call on its
        // identity (nothing reads it: the walk holds the folder itself).
        EXPECT_EQ(entries.at(".").type, EntryType::Folder);
    }
    const auto entries = ListAll(sys, dir.folder());
    EXPECT_EQ(entries.at("N-QRZabc.otf").type, EntryType::File);
    EXPECT_EQ(entries.at("sub").type, EntryType::Folder);
    // The listing and FolderDevice must agree, so that either can tell whether a sub-folder lies
    // on another file system.
    EXPECT_EQ(entries.at("sub").device, sys.FolderDevice(sub).value());
#ifndef _WIN32
    // (Drive roots list no "..": Windows reports the folder itself only.)
    EXPECT_EQ(entries.at("..").type, EntryType::Folder);
    // A link to nothing can only be typed from the entry itself; following it would find no file
    // to look at.
    fs::create_symlink(dir.Join("nowhere"), dir.Join("dangling"));
    ASSERT_EQ(::mkfifo(dir.Join("fifo").c_str(), 0600), 0);
    const auto more = ListAll(sys, dir.path().string());
    EXPECT_EQ(more.at("dangling").type, EntryType::Link);
    EXPECT_EQ(more.at("fifo").type, EntryType::Other);
#endif

    // The checks above have already run when this skips, and their failures still count.
    const std::optional<testing::LinkSet> links = testing::MakeLinkSet(dir, "links");
    if (!links) {
        GTEST_SKIP() << "links cannot be made here";
    }
    // Written through the real folder, so that the links have something to lead to and a listing
    // that followed them would show other types.
    std::ofstream(PathFromText(links->real + "file.otf"), std::ios::binary) << "font";
    const auto linked = ListAll(sys, links->folder);
    EXPECT_EQ(linked.at("real").type, EntryType::Folder);
    EXPECT_EQ(linked.at("folder-link").type, EntryType::Link);
    EXPECT_EQ(linked.at("loop").type, EntryType::Link);
#ifndef _WIN32
    // (A host link to a file looks like the file to wine's listing; opening
    // it through an open folder is refused.)
    EXPECT_EQ(linked.at("file-link.otf").type, EntryType::Link);
#endif
}

TEST(ListFolder, NothingToListGivesNoListing) {
    SystemFiles sys;
    testing::TempDir dir;
    EXPECT_EQ(sys.ListFolder(dir.Join("missing")), nullptr);
    // An existing file is treated like a missing folder: there is no listing.
    EXPECT_EQ(sys.ListFolder(dir.Write("file", "x")), nullptr);
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(dir.Join("fifo").c_str(), 0600), 0);
    EXPECT_EQ(sys.ListFolder(dir.Join("fifo")), nullptr);  // and does not block
#endif
}

TEST(FolderDevice, ReadsFoldersButNotLinksOrFiles) {
    SystemFiles sys;
    testing::TempDir dir;
    const std::optional<uint64_t> device = sys.FolderDevice(dir.folder());
    ASSERT_TRUE(device.has_value());
    // A sub-folder made in the same place lies on the same file system, so it gives the same
    // number as its parent.
    EXPECT_EQ(sys.FolderDevice(dir.MakeFolder("sub")), device);
    EXPECT_EQ(sys.FolderDevice(dir.Join("sub")), device);
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
    EXPECT_EQ(device, static_cast<uint64_t>(st.st_dev));
    ASSERT_EQ(::stat("/", &st), 0);
    EXPECT_EQ(sys.FolderDevice("/"), static_cast<uint64_t>(st.st_dev));
    fs::create_symlink(dir.path(), dir.Join("link"));
    EXPECT_EQ(sys.FolderDevice(dir.Join("link")), std::nullopt);
    // With a slash at the end, the system would normally follow the link to its folder. The
    // refusal must hold for this spelling too.
    EXPECT_EQ(sys.FolderDevice(dir.Join("link") + "/"), std::nullopt);
#else
    // The first three characters are the drive letter, the colon and the backslash.
    EXPECT_TRUE(sys.FolderDevice(dir.folder().substr(0, 3)).has_value());  // the drive root
#endif
    EXPECT_EQ(sys.FolderDevice(dir.Write("file", "x")), std::nullopt);
    // The trailing slash does not turn a missing name into a folder.
    EXPECT_EQ(sys.FolderDevice(dir.Join("missing/")), std::nullopt);
}

}  // namespace
}  // namespace kanafix::platform
