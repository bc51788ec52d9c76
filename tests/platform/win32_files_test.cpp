// Windows' own cases of the file services: a junction, a read-only font, a
// font held open by another program (replaced at the next restart), names
// with Japanese characters in every position, a drive root.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform/win32/win32_pending_moves.h"
#include "support/child_process.h"
#include "support/temp_dir_fixture.h"
// After the fixture, which brings the platform in with the system's A/W
// name macros undone.
#include "platform/win32/win32_open_folder.h"

namespace kanafix::platform {
namespace {

namespace fs = std::filesystem;
using testing::NamesIn;
using testing::PathFromText;
using testing::ReadFileBytes;
using testing::TextBytes;

constexpr FileTime kTime = 1291129200;

class AcceptingCheck : public ReadBackCheck {
public:
    void Add(std::span<const uint8_t> piece) override { seen += piece.size(); }
    bool Passed() const override { return true; }
    size_t seen = 0;
};

// Makes `link` a junction (mount point) to the folder `target`; false where
// the system makes none (wine has no reparse points).
bool MakeJunction(const std::string& target, const std::string& link) {
    fs::create_directory(PathFromText(link));
    HANDLE handle = ::CreateFileW(PathFromText(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const std::wstring substitute = L"\\??\\" + PathFromText(target).wstring();
    const auto bytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    // REPARSE_DATA_BUFFER for a mount point: tag, data length, reserved,
    // then the substitute and (empty) print names, each ending with a NUL.
    std::vector<uint8_t> buffer(8 + 8 + bytes + 2 + 2, 0);
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    const WORD dataLength = static_cast<WORD>(buffer.size() - 8);
    const WORD names[4] = {0, bytes, static_cast<WORD>(bytes + 2), 0};
    std::memcpy(buffer.data(), &tag, 4);
    std::memcpy(buffer.data() + 4, &dataLength, 2);
    std::memcpy(buffer.data() + 8, names, 8);
    std::memcpy(buffer.data() + 16, substitute.data(), bytes);
    DWORD returned = 0;
    const bool made = ::DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr) != 0;
    ::CloseHandle(handle);
    if (!made) {
        fs::remove(PathFromText(link));
    }
    return made;
}

using Win32Files = testing::TempDirTest;

// The files in `folder` at any path length (the runtime's listing stops at
// the classic limit).
std::vector<std::string> LongNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::unique_ptr<FolderListing> listing = SystemFiles().ListFolder(folder);
    FolderEntry entry;
    while (listing && listing->Next(entry)) {
        if (entry.name != "." && entry.name != "..") {
            names.push_back(entry.name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Win32Files, AJunctionIsListedAsALinkAndNeverOpened) {
    dir_.Write("real/N-QRZabc.otf", "font");
    if (!MakeJunction(dir_.Join("real"), dir_.Join("junction"))) {
        GTEST_SKIP() << "this system makes no junctions (wine: see the link-set tests)";
    }
    std::unique_ptr<FolderListing> listing = sys_.ListFolder(dir_.folder());
    ASSERT_NE(listing, nullptr);
    FolderEntry entry;
    bool listed = false;
    while (listing->Next(entry)) {
        if (entry.name == "junction") {
            listed = true;
            EXPECT_EQ(entry.type, EntryType::Link);
        }
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(sys_.OpenFolderNoLinks(dir_.Join("junction")), nullptr);
    auto open = sys_.OpenFolderNoLinks(dir_.folder());
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->OpenSubfolder("junction"), nullptr);
    EXPECT_FALSE(sys_.FolderDevice(dir_.Join("junction")).has_value());
}

class Win32Install : public testing::TempDirTest {
protected:
    void SetUp() override {
        target = dir_.Write("fonts/N-QRZabc.otf", "installed font");
        folder = sys_.OpenFolderNoLinks(dir_.Join("fonts"));
        ASSERT_NE(folder, nullptr);
    }
    FileStatus Run(const std::string& bytes) {
        AcceptingCheck check;
        return folder->InstallFile("N-QRZabc.otf", TextBytes(bytes), kTime, {}, check, failure);
    }

    std::string target;
    std::unique_ptr<OpenFolder> folder;
    FileFailure failure;
};

TEST_F(Win32Install, AReadOnlyFontStaysAsItWas) {
    ASSERT_TRUE(::SetFileAttributesW(PathFromText(target).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(Run("revised"), FileStatus::Ok);
    EXPECT_EQ(failure.step, FileStep::ReplaceFontFile);
    EXPECT_EQ(failure.ownReason, FileReason::FontReadOnly);
    EXPECT_EQ(ReadFileBytes(target), TextBytes("installed font"));
    EXPECT_EQ(NamesIn(dir_.Join("fonts")), std::vector<std::string>{"N-QRZabc.otf"});
    ::SetFileAttributesW(PathFromText(target).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A scanner or the indexer that holds the font for a moment does not make
// it wait for the restart: the replace is tried again a little later.
TEST_F(Win32Install, AFontHeldForAMomentIsReplacedNow) {
    HANDLE held = ::CreateFileW(PathFromText(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread release([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        ::CloseHandle(held);
    });
    const FileStatus status = Run("revised font");
    release.join();
    ASSERT_EQ(status, FileStatus::Ok) << texts::FileStepText(failure.step, texts::Language::English) << ": " << failure.reason;
    EXPECT_EQ(ReadFileBytes(target), TextBytes("revised font"));
    EXPECT_EQ(NamesIn(dir_.Join("fonts")), std::vector<std::string>{"N-QRZabc.otf"});
}

// The font service holds installed fonts open without delete sharing: the
// finished new file replaces the font when the machine restarts (under
// wine: a restart of the test prefix).
TEST_F(Win32Install, AFontHeldOpenIsReplacedAtTheNextRestart) {
    HANDLE held = ::CreateFileW(PathFromText(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(folder->ReplacementAwaitsRestart("N-QRZabc.otf"));
    const FileStatus status = Run("revised font");
    ::CloseHandle(held);
    ASSERT_EQ(status, FileStatus::ReplacedAtRestart) << texts::FileStepText(failure.step, texts::Language::English) << ": " << failure.reason;
    EXPECT_EQ(ReadFileBytes(target), TextBytes("installed font"));  // not yet
    const std::vector<std::string> waiting = NamesIn(dir_.Join("fonts"));
    ASSERT_EQ(waiting.size(), 2u);  // the font and its finished replacement
    const std::string sibling = dir_.Join("fonts/" + waiting[0]);
    EXPECT_EQ(ReadFileBytes(sibling), TextBytes("revised font"));
    // The queued move is recognised as ours for this font only, and only
    // while its file is there.
    EXPECT_TRUE(folder->ReplacementAwaitsRestart("N-QRZabc.otf"));
    EXPECT_TRUE(folder->ReplacementAwaitsRestart("n-qrzABC.OTF"));
    EXPECT_FALSE(folder->ReplacementAwaitsRestart("N-QRZabd.otf"));
    dir_.Write("other/N-QRZabc.otf", "another copy");
    EXPECT_FALSE(sys_.OpenFolderNoLinks(dir_.Join("other"))->ReplacementAwaitsRestart("N-QRZabc.otf"));
    fs::rename(PathFromText(sibling), PathFromText(sibling + ".moved"));
    EXPECT_FALSE(folder->ReplacementAwaitsRestart("N-QRZabc.otf"));
    fs::rename(PathFromText(sibling + ".moved"), PathFromText(sibling));
    if (!testing::RunningUnderWine()) {
        // No restart here: the move is taken back (a delayed move to nothing
        // deletes the file then).
        EXPECT_TRUE(::MoveFileExW(PathFromText(sibling).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
        GTEST_SKIP() << "the restart itself is tried under wine only";
    }
    const testing::ProgramResult restart = testing::RunProgram(
        "C:\\windows\\system32\\wineboot.exe", {"-r"}, {}, dir_.Join("out.txt"), dir_.Join("err.txt"));
    ASSERT_EQ(restart.exitCode, 0) << restart.err;
    EXPECT_EQ(ReadFileBytes(target), TextBytes("revised font"));
    EXPECT_EQ(NamesIn(dir_.Join("fonts")), std::vector<std::string>{"N-QRZabc.otf"});
    EXPECT_FALSE(folder->ReplacementAwaitsRestart("N-QRZabc.otf"));
    FileTime access = 0, modification = 0;
    ASSERT_TRUE(sys_.GetFileTimes(target, access, modification));
    EXPECT_EQ(modification, kTime);
}

// Folder, font and temporary folder named in Japanese, on a system whose
// code page for the A functions has no Japanese.
TEST_F(Win32Files, JapaneseNamesWorkInEveryPosition) {
    const std::string fonts = dir_.MakeFolder("フォント/日本語の書体");
    const std::string font = dir_.Write("フォント/日本語の書体/N-QRZ明朝.otf", "installed font");
    auto open = sys_.OpenFolderNoLinks(fonts);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(static_cast<Win32OpenFolder&>(*open).Path(), fonts);

    std::unique_ptr<FolderListing> listing = open->List();
    ASSERT_NE(listing, nullptr);
    FolderEntry entry;
    std::vector<std::string> names;
    while (listing->Next(entry)) {
        names.push_back(entry.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{".", "N-QRZ明朝.otf"}));

    std::unique_ptr<ReadableFile> file;
    ASSERT_EQ(open->OpenFile("N-QRZ明朝.otf", file), FileStatus::Ok);
    EXPECT_EQ(file->Size(), 14u);
    file.reset();
    AcceptingCheck check;
    FileFailure failure;
    ASSERT_EQ(open->InstallFile("N-QRZ明朝.otf", TextBytes("revised"), kTime, {}, check, failure), FileStatus::Ok)
        << texts::FileStepText(failure.step, texts::Language::English) << ": " << failure.reason;
    EXPECT_EQ(ReadFileBytes(font), TextBytes("revised"));

    const std::string temp = dir_.MakeFolder("一時フォルダ");
    EXPECT_EQ(sys_.WriteUnnamedTemporaryFile(temp, TextBytes("revised"), check, failure), FileStatus::Ok);
    EXPECT_TRUE(NamesIn(temp).empty());
    std::vector<uint8_t> bytes;
    EXPECT_EQ(sys_.ReadWholeFile(font, bytes, 1000), FileStatus::Ok);
    EXPECT_EQ(bytes, TextBytes("revised"));
    EXPECT_EQ(sys_.WriteFileAtomically(fonts + "出力.bin", TextBytes("out")), FileStatus::Ok);
    EXPECT_EQ(ReadFileBytes(fonts + "出力.bin"), TextBytes("out"));
}

// Paths beyond the classic limit of 260 characters reach the system in
// its long form.
TEST_F(Win32Files, PathsLongerThanTheClassicLimitWork) {
    std::string relative = "long";
    while (dir_.Join(relative).size() < 400) {
        relative += "/" + std::string(60, 'n');
    }
    const std::string font = dir_.Write(relative + "/N-QRZabc.otf", "installed font");
    const std::string folder = dir_.MakeFolder(relative);
    ASSERT_GT(folder.size(), 300u);
    // What the replace carries over from the font.
    ASSERT_TRUE(::SetFileAttributesW(PathFromText(font).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    FileFailure failure;
    auto open = sys_.OpenFolderNoLinks(folder, &failure);
    ASSERT_NE(open, nullptr) << texts::FileStepText(failure.step, texts::Language::English) << ": " << failure.reason;
    std::unique_ptr<ReadableFile> file;
    ASSERT_EQ(open->OpenFile("N-QRZabc.otf", file, &failure), FileStatus::Ok) << failure.reason;
    file.reset();
    AcceptingCheck check;
    ASSERT_EQ(open->InstallFile("N-QRZabc.otf", TextBytes("revised"), kTime, {}, check, failure), FileStatus::Ok)
        << texts::FileStepText(failure.step, texts::Language::English) << ": " << failure.reason;
    EXPECT_EQ(ReadFileBytes(font), TextBytes("revised"));
    EXPECT_EQ(::GetFileAttributesW(PathFromText(font).c_str()), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(LongNamesIn(folder), std::vector<std::string>{"N-QRZabc.otf"});
    FileTime access = 0, modification = 0;
    ASSERT_TRUE(sys_.GetFileTimes(font, access, modification));
    EXPECT_EQ(modification, kTime);

    // Held open, it waits for the restart like any font.
    HANDLE held = ::CreateFileW(PathFromText(font).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const FileStatus status = open->InstallFile("N-QRZabc.otf", TextBytes("again"), kTime, {}, check, failure);
    ::CloseHandle(held);
    EXPECT_EQ(status, FileStatus::ReplacedAtRestart) << texts::FileStepText(failure.step, texts::Language::English) << ": " << failure.reason;
    EXPECT_TRUE(open->ReplacementAwaitsRestart("N-QRZabc.otf"));
    EXPECT_EQ(ReadFileBytes(font), TextBytes("revised"));
    const std::vector<std::string> names = LongNamesIn(folder);
    EXPECT_EQ(names.size(), 2u);
    for (const std::string& name : names) {
        if (name != "N-QRZabc.otf") {
            EXPECT_TRUE(::MoveFileExW(PathFromText("\\\\?\\" + JoinPath(folder, name)).c_str(), nullptr,
                                      MOVEFILE_DELAY_UNTIL_REBOOT));
        }
    }
}

// The system's list of moves at the restart: pairs of NUL-ended texts in
// NT form, a deletion's destination empty, "!" marking a replace.
TEST(Win32PendingMoves, AreReadInPairs) {
    using win32::ParsePendingMoves;
    using namespace std::string_view_literals;
    using Moves = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::wstring list;
        Moves moves;
    };
    const Case cases[] = {
        {L"", {}},
        {std::wstring(L"\\??\\C:\\f\\.kanafix-0123456789abcdef.tmp\0!\\??\\C:\\f\\a.otf\0\0"sv),
         {{"C:\\f\\.kanafix-0123456789abcdef.tmp", "C:\\f\\a.otf"}}},
        {std::wstring(L"\\??\\C:\\x\0\0\\??\\C:\\y\0\\??\\C:\\z\0\0"sv),
         {{"C:\\x", ""}, {"C:\\y", "C:\\z"}}},
        {std::wstring(L"\\??\\C:\\\u30d5\0\\??\\C:\\g\0\\??\\C:\\unpaired\0"sv),
         {{"C:\\\xe3\x83\x95", "C:\\g"}}},
    };
    for (const Case& c : cases) {
        Moves got;
        for (const win32::PendingMove& move : ParsePendingMoves(c.list)) {
            got.emplace_back(move.source, move.destination);
        }
        EXPECT_EQ(got, c.moves);
    }
}

// A drive root lists no "." of its own; the listing still reports the
// folder itself first, with its identity. The test prefix maps T: to a
// small folder of the build.
TEST(Win32DriveRoot, IsOpenedListedAndWalkedLikeAFolder) {
    SystemFiles sys;
    const std::string root = "T:\\";
    if (!sys.FolderDevice(root)) {
        GTEST_SKIP() << "no test drive T: here (scripts/wine-run.sh maps it)";
    }
    const std::string mine = "platform-" + std::to_string(testing::CurrentProcessId());
    const fs::path folder = PathFromText(root + mine);
    fs::create_directories(folder);
    auto open = sys.OpenFolderNoLinks(root);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(static_cast<Win32OpenFolder&>(*open).Path(), root);
    std::unique_ptr<FolderListing> listing = open->List();
    ASSERT_NE(listing, nullptr);
    FolderEntry entry;
    ASSERT_TRUE(listing->Next(entry));
    EXPECT_EQ(entry.name, ".");
    EXPECT_EQ((FileIdentity{entry.device, entry.inode}), open->Identity());
    bool listed = false;
    while (listing->Next(entry)) {
        EXPECT_NE(entry.name, "..");
        listed = listed || (entry.name == mine && entry.type == EntryType::Folder);
    }
    EXPECT_TRUE(listed);
    EXPECT_NE(open->OpenSubfolder(mine), nullptr);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace kanafix::platform
#endif  // _WIN32
