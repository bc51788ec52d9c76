#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/posix/posix_platform.h"
#include "support/temp_dir.h"

namespace kanafix::platform {
namespace {

namespace fs = std::filesystem;

std::map<std::string, FolderEntry> ListAll(Platform& sys, const std::string& folder) {
    std::map<std::string, FolderEntry> entries;
    auto listing = sys.ListFolder(folder);
    EXPECT_NE(listing, nullptr) << folder;
    if (listing == nullptr) {
        return entries;
    }
    FolderEntry entry;
    while (listing->Next(entry)) {
        EXPECT_EQ(entries.count(entry.name), 0u) << "listed twice: " << entry.name;
        entries[entry.name] = entry;
    }
    return entries;
}

TEST(ListFolder, ReportsEveryEntryWithItsTypeAndNeverFollowsLinks) {
    PosixPlatform sys;
    testing::TempDir dir;
    dir.Write("N-QRZabc.otf", "font");
    const std::string sub = dir.MakeFolder("sub");
    dir.Write("sub/inner", "x");
    fs::create_symlink(dir.Join("sub"), dir.Join("folder-link"));
    fs::create_symlink(dir.Join("N-QRZabc.otf"), dir.Join("N-QRZlink.otf"));
    fs::create_symlink(dir.Join("nowhere"), dir.Join("dangling"));
    ASSERT_EQ(::mkfifo(dir.Join("fifo").c_str(), 0600), 0);

    for (const std::string& folder : {dir.folder(), dir.path().string()}) {
        SCOPED_TRACE(folder);
        const auto entries = ListAll(sys, folder);
        ASSERT_EQ(entries.size(), 8u);
        EXPECT_EQ(entries.at(".").type, EntryType::Folder);
        EXPECT_EQ(entries.at("..").type, EntryType::Folder);
        EXPECT_EQ(entries.at("N-QRZabc.otf").type, EntryType::File);
        EXPECT_EQ(entries.at("sub").type, EntryType::Folder);
        EXPECT_EQ(entries.at("sub").device, sys.FolderDevice(sub).value());
        EXPECT_EQ(entries.at("folder-link").type, EntryType::Link);
        EXPECT_EQ(entries.at("N-QRZlink.otf").type, EntryType::Link);
        EXPECT_EQ(entries.at("dangling").type, EntryType::Link);
        EXPECT_EQ(entries.at("fifo").type, EntryType::Other);
    }
}

TEST(ListFolder, NothingToListGivesNoListing) {
    PosixPlatform sys;
    testing::TempDir dir;
    EXPECT_EQ(sys.ListFolder(dir.Join("missing")), nullptr);
    EXPECT_EQ(sys.ListFolder(dir.Write("file", "x")), nullptr);
    ASSERT_EQ(::mkfifo(dir.Join("fifo").c_str(), 0600), 0);
    EXPECT_EQ(sys.ListFolder(dir.Join("fifo")), nullptr);  // and does not block
}

TEST(FolderDevice, ReadsFoldersButNotLinksOrFiles) {
    PosixPlatform sys;
    testing::TempDir dir;
    struct stat st {};
    ASSERT_EQ(::stat(dir.path().c_str(), &st), 0);
    EXPECT_EQ(sys.FolderDevice(dir.folder()), static_cast<uint64_t>(st.st_dev));
    EXPECT_EQ(sys.FolderDevice(dir.path().string()), static_cast<uint64_t>(st.st_dev));
    ASSERT_EQ(::stat("/", &st), 0);
    EXPECT_EQ(sys.FolderDevice("/"), static_cast<uint64_t>(st.st_dev));

    fs::create_symlink(dir.path(), dir.Join("link"));
    EXPECT_EQ(sys.FolderDevice(dir.Join("link")), std::nullopt);
    EXPECT_EQ(sys.FolderDevice(dir.Join("link") + "/"), std::nullopt);
    EXPECT_EQ(sys.FolderDevice(dir.Write("file", "x")), std::nullopt);
    EXPECT_EQ(sys.FolderDevice(dir.Join("missing/")), std::nullopt);
}

}  // namespace
}  // namespace kanafix::platform
