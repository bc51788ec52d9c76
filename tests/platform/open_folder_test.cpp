// Folders reached without following links, reads relative to them, the
// one-step install of a new file with its times and attributes, the unnamed
// temporary file and the run lock.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir_fixture.h"

namespace kanafix::platform {
namespace {

namespace fs = std::filesystem;
using testing::MakeLinkSet;
using testing::NamesIn;
using testing::ReadFileBytes;
using testing::TempDir;

std::vector<uint8_t> Bytes(const std::string& text) {
    return testing::TextBytes(text);
}

// The root of the file system (drive) `path` lies on.
std::string RootOf(const std::string& path) {
#ifdef _WIN32
    // The drive letter, colon and backslash, as in "C:\".
    return path.substr(0, 3);
#else
    (void)path;
    return "/";
#endif
}

// Fails the step named by the current test, as an I/O error would.
FileStep g_failingStep = FileStep::None;
// Returning false makes the step fail. The hook is given only the step it is called for, so the
// one to fail is passed through g_failingStep, which must be set before the hook is installed.
// With None no real step fails.
bool FailNamedStep(FileStep step) {
    return step != g_failingStep;
}

// Accepts or refuses whatever it is given; records the bytes.
class RecordingCheck : public ReadBackCheck {
public:
    // The verdict is fixed here and does not depend on the bytes, so one class serves for both
    // passing and failing checks.
    explicit RecordingCheck(bool passes = true) : passes_(passes) {}
    // The data may arrive in several pieces. They are appended in order, which lets a test compare
    // the whole with what was written.
    void Add(std::span<const uint8_t> piece) override { seen.insert(seen.end(), piece.begin(), piece.end()); }
    bool Passed() const override { return passes_; }
    std::vector<uint8_t> seen;

private:
    bool passes_;
};

using OpenFolders = testing::TempDirTest;

TEST_F(OpenFolders, OpensAFolderAndKnowsWhichOneItIs) {
    const std::string folder = dir_.MakeFolder("a/b");
    auto other = sys_.OpenFolderNoLinks(dir_.Join("a"));
    ASSERT_NE(other, nullptr);
    // One folder in three spellings: with its closing separator, without it, and with an empty and
    // a "." component, which must be passed over and not refused.
    for (const std::string& path : {folder, folder.substr(0, folder.size() - 1), dir_.Join("a//b/./")}) {
        FileFailure failure;
        auto open = sys_.OpenFolderNoLinks(path, &failure);
        ASSERT_NE(open, nullptr) << path << ": " << failure.reason;
        EXPECT_TRUE(open->Identity().Known());
        // The parent folder must have another identity, or equal identities would prove nothing.
        EXPECT_NE(open->Identity(), other->Identity());
#ifndef _WIN32
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // On POSIX the identity is the device and inode number, both of which a rename leaves
        // unchanged.
        EXPECT_EQ(open->Identity(), (FileIdentity{static_cast<uint64_t>(st.st_dev), st.st_ino}));
#endif
    }
    // Both temporaries live until the end of the statement, so the two folders are open at the
    // same time while their identities are compared.
    EXPECT_EQ(sys_.OpenFolderNoLinks(folder)->Identity(), sys_.OpenFolderNoLinks(dir_.Join("a/b"))->Identity());
    // The root has no component to walk through and must open all the same.
    EXPECT_NE(sys_.OpenFolderNoLinks(RootOf(folder)), nullptr);
}

// A walk lists each folder it holds once, through the folder's own handle,
// and learns a sub-folder's file system only when it asks for it.
TEST_F(OpenFolders, AListingOnceTellsSubfolderDevicesOnlyWhenAsked) {
    const std::string sub = dir_.MakeFolder("top/sub");
    dir_.Write("top/N-QRZabc.otf", "font");
    // Found by its path beforehand, as the value the listings have to report.
    const uint64_t subDevice = sys_.FolderDevice(sub).value();
    for (const SubfolderDevices devices : {SubfolderDevices::Wanted, SubfolderDevices::NotWanted}) {
        SCOPED_TRACE(devices == SubfolderDevices::Wanted ? "wanted" : "not wanted");
        // Opened anew for each mode, so that neither mode can profit from what the other one has
        // looked up.
        auto open = sys_.OpenFolderNoLinks(dir_.Join("top"));
        ASSERT_NE(open, nullptr);
        for (int pass = 0; pass < 2; ++pass) {
            // (The second listing of the same folder starts from its start too.)
            auto listing = open->ListOnce(devices);
            ASSERT_NE(listing, nullptr);
            std::vector<std::string> names;
            FolderEntry entry;
            while (listing->Next(entry)) {
                names.push_back(entry.name);
                if (entry.name == "sub") {
                    EXPECT_EQ(entry.type, EntryType::Folder);
#ifndef _WIN32
                    // (Windows' listing tells each folder's volume without a look.)
                    if (pass == 0 && devices == SubfolderDevices::NotWanted) {
                        // Zero stands for "not looked up". This holds for the first listing only;
                        // the second must give the real device even when devices are not wanted.
                        EXPECT_EQ(entry.device, 0u);
                        continue;
                    }
#endif
                    EXPECT_EQ(entry.device, subDevice);
                } else if (entry.name == "N-QRZabc.otf") {
                    EXPECT_EQ(entry.type, EntryType::File);
                }
            }
            // Next returns false when no entry is left. Failure tells whether the listing really
            // reached its end or broke off.
            EXPECT_FALSE(listing->Failure().Failed());
            EXPECT_NE(std::find(names.begin(), names.end(), "sub"), names.end());
            EXPECT_NE(std::find(names.begin(), names.end(), "N-QRZabc.otf"), names.end());
        }
    }
}

TEST_F(OpenFolders, RefusesALinkAnywhereOnThePath) {
    const std::optional<testing::LinkSet> links = MakeLinkSet(dir_, "links");
    if (!links) {
        GTEST_SKIP() << "links cannot be made here";
    }
    ASSERT_NE(sys_.OpenFolderNoLinks(links->real), nullptr);
    // The inner folder really exists, so the refusal of the path through the link below cannot be
    // put down to a missing folder.
    fs::create_directories(testing::PathFromText(links->real) / "inner");
    FileFailure failure;
    EXPECT_EQ(sys_.OpenFolderNoLinks(links->folderLink, &failure), nullptr);
    EXPECT_TRUE(failure.Failed());
    // The caller learns that a link was the cause, not just that opening failed.
    EXPECT_EQ(failure.error, FileError::IsLink);
    EXPECT_FALSE(failure.reason.empty());
    // A link in the middle of the path is refused like one at its end; a check of the last
    // component alone would miss it.
    EXPECT_EQ(sys_.OpenFolderNoLinks(JoinPath(links->folderLink, "inner")), nullptr);
    EXPECT_EQ(sys_.OpenFolderNoLinks(JoinPath(links->loop, "real")), nullptr);
    auto open = sys_.OpenFolderNoLinks(links->folder);
    ASSERT_NE(open, nullptr);
    // The same rule holds one level at a time: an open folder does not step into a link either.
    EXPECT_EQ(open->OpenSubfolder("folder-link"), nullptr);
    EXPECT_EQ(open->OpenSubfolder("loop"), nullptr);
    EXPECT_EQ(sys_.OpenFolderNoLinks(dir_.Write("file", "x")), nullptr);
    EXPECT_EQ(sys_.OpenFolderNoLinks(dir_.Join("missing")), nullptr);
    // Only absolute paths are accepted, so the result cannot depend on the current directory.
    EXPECT_EQ(sys_.OpenFolderNoLinks("relative/folder"), nullptr);
    EXPECT_EQ(sys_.OpenFolderNoLinks(dir_.Join("real/inner/../inner")), nullptr);
}

TEST_F(OpenFolders, TheOpenFolderStaysTheSameWhenItsPathIsSwapped) {
    dir_.Write("mine/N-QRZabc.otf", "mine");
    dir_.Write("other/N-QRZabc.otf", "other");
    auto open = sys_.OpenFolderNoLinks(dir_.Join("mine"));
    ASSERT_NE(open, nullptr);
#ifdef _WIN32
    // A held folder cannot be renamed at all.
    std::error_code error;
    // The overload with an error code reports the expected failure without throwing.
    fs::rename(testing::PathFromText(dir_.Join("mine")), testing::PathFromText(dir_.Join("moved")), error);
    EXPECT_TRUE(error);
#else
    fs::rename(dir_.Join("mine"), dir_.Join("moved"));
    // The old path now leads to the other folder. Only a lookup through the held folder still
    // finds the right file.
    fs::create_directory_symlink(dir_.Join("other"), dir_.Join("mine"));
#endif

    std::unique_ptr<ReadableFile> file;
    ASSERT_EQ(open->OpenFile("N-QRZabc.otf", file), FileStatus::Ok);
    // Four bytes are enough to tell "mine" from the "othe" that the swapped path would give.
    std::vector<uint8_t> bytes(4);
    ASSERT_TRUE(file->ReadAt(0, bytes));
    EXPECT_EQ(bytes, Bytes("mine"));
#ifndef _WIN32
    // The same path, opened afresh, now starts with a link at its end and is refused.
    EXPECT_EQ(sys_.OpenFolderNoLinks(dir_.Join("mine")), nullptr);
#endif
}

TEST_F(OpenFolders, OpensOnlyRegularFilesAndReadsRanges) {
    dir_.Write("f/font.otf", "0123456789");
    dir_.MakeFolder("f/sub");
    // "../f/font.otf" leads to an existing regular file and is still refused: a name must stay
    // within the open folder, so it may not contain a path.
    std::vector<std::string> refused = {"sub", "missing", "../f/font.otf", ".."};
#ifdef _WIN32
    refused.insert(refused.end(), {"NUL", "font.otf:stream", "C:font.otf"});  // a device, a stream, a drive
#else
    // The link leads to the good file in the same folder, so it can only be refused for being a
    // link.
    fs::create_symlink(dir_.Join("f/font.otf"), dir_.Join("f/link.otf"));
    ASSERT_EQ(::mkfifo(dir_.Join("f/fifo").c_str(), 0600), 0);
    refused.insert(refused.end(), {"link.otf", "fifo"});
#endif
    auto open = sys_.OpenFolderNoLinks(dir_.Join("f"));
    ASSERT_NE(open, nullptr);

    std::unique_ptr<ReadableFile> file;
    ASSERT_EQ(open->OpenFile("font.otf", file), FileStatus::Ok);
    EXPECT_EQ(file->Size(), 10u);
    std::vector<uint8_t> part(3);
    ASSERT_TRUE(file->ReadAt(4, part));
    // Offsets count from zero: three bytes from offset 4 are "456".
    EXPECT_EQ(part, Bytes("456"));
    // Bytes 8 to 10 are asked for, but the last one is 9. A read that cannot fill the whole buffer
    // fails and does not return part of it.
    EXPECT_FALSE(file->ReadAt(8, part));  // past the end
    for (const std::string& name : refused) {
        FileFailure failure;
        EXPECT_EQ(open->OpenFile(name, file, &failure), FileStatus::OpenFailed) << name;
        // On the first round `file` still holds font.otf, so a refusal must also reset the
        // pointer; a caller could otherwise go on reading the earlier file.
        EXPECT_EQ(file, nullptr) << name;
        EXPECT_TRUE(failure.Failed()) << name;
    }
    EXPECT_NE(open->OpenSubfolder("sub"), nullptr);
    EXPECT_EQ(open->OpenSubfolder("font.otf"), nullptr);
    EXPECT_EQ(open->OpenSubfolder(".."), nullptr);
}

TEST_F(OpenFolders, AFileReachedThroughALinkIsRefused) {
    const std::optional<testing::LinkSet> links = MakeLinkSet(dir_, "file-links");
    if (!links) {
        GTEST_SKIP() << "links cannot be made here";
    }
    // Gives the link a real target, whose contents at the end show whether anything was written
    // through it.
    std::ofstream(testing::PathFromText(links->real + "file.otf"), std::ios::binary) << "real font";
    auto open = sys_.OpenFolderNoLinks(links->folder);
    ASSERT_NE(open, nullptr);
    std::unique_ptr<ReadableFile> file;
    FileFailure failure;
    EXPECT_EQ(open->OpenFile("file-link.otf", file, &failure), FileStatus::OpenFailed);
    EXPECT_EQ(file, nullptr);
    EXPECT_FALSE(failure.ReasonIn(texts::Language::English).empty());
    RecordingCheck check;
    // Installing under the link's name is refused as well. The empty identity means that no
    // particular file is expected there.
    EXPECT_EQ(open->InstallFile("file-link.otf", Bytes("x"), 0, {}, check, failure), FileStatus::OpenFailed);
    EXPECT_EQ(ReadFileBytes(links->real + "file.otf"), Bytes("real font"));
}

class Install : public ::testing::Test {
protected:
    // The font must exist before the tests run, because InstallFile replaces files and does not
    // create them. If the folder cannot be opened, the assertion here keeps the test body from
    // running with a null pointer.
    void SetUp() override {
        target = dir_.Write("fonts/N-QRZabc.otf", "installed font");
        folder = sys_.OpenFolderNoLinks(dir_.Join("fonts"));
        ASSERT_NE(folder, nullptr);
    }

    // Installs over the one font with the time kTime. The default identity accepts whatever file
    // is there; a known one must match the file found. The outcome is left in `failure`, which
    // later calls overwrite.
    FileStatus Run(const std::string& bytes, ReadBackCheck& check, FileIdentity expected = {}) {
        return folder->InstallFile("N-QRZabc.otf", Bytes(bytes), kTime, expected, check, failure);
    }

    // In seconds and far in the past, so it cannot be confused with the time at which the test
    // writes its files.
    static constexpr FileTime kTime = 1291129200;
    SystemFiles sys_;
    TempDir dir_;
    std::string target;
    // Declared after dir_, so it is destroyed first and the folder is closed before dir_ goes
    // away.
    std::unique_ptr<OpenFolder> folder;
    FileFailure failure;
};

TEST_F(Install, ReplacesTheFileWithItsTimesOwnerAndMode) {
#ifndef _WIN32
    // Not a usual default mode, so it can only come from the replaced file.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        // Giving a file to another user takes root, so the owner is checked only in that case.
        ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
    }
#endif
    RecordingCheck check;
    // The three odd bytes make the last piece shorter than the others, which catches a read-back
    // that handles whole pieces only.
    const std::string bytes(3 * 1024 * 1024 + 3, 'r');  // more than one read-back piece
    ASSERT_EQ(Run(bytes, check), FileStatus::Ok) << texts::FileStepText(failure.step, texts::Language::English) << ": " << failure.reason;
    EXPECT_FALSE(failure.Failed());
    // The check must receive the whole file in order, with no byte missing or repeated.
    EXPECT_EQ(check.seen, Bytes(bytes));
    // Before a read moves the access time.
    FileTime access = 0, modification = 0;
    ASSERT_TRUE(sys_.GetFileTimes(target, access, modification));
    EXPECT_EQ(modification, kTime);
    EXPECT_EQ(access, kTime);
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    // lstat is used, so the mode is that of the name itself, and the test would notice a link put
    // in its place.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 8765u);
    }
#endif
    EXPECT_EQ(ReadFileBytes(target), Bytes(bytes));
    // The temporary name used on the way must be gone.
    EXPECT_EQ(NamesIn(dir_.Join("fonts")), std::vector<std::string>{"N-QRZabc.otf"});
}

#ifndef _WIN32
TEST_F(Install, KeepsExtendedAttributesAndAcls) {
    // Not every file system takes user attributes. Where this one fails, there is nothing to keep
    // and the test is skipped.
    if (::setxattr(target.c_str(), "user.kanafix.test", "kept", 4, 0) != 0) {
        GTEST_SKIP() << "this file system takes no user attributes: " << std::strerror(errno);
    }
    // An access ACL: owner rw, user 1234 r, group r, mask r, others r.
    struct Entry {
        uint16_t tag, perm;
        uint32_t id;
    };
    std::vector<uint8_t> acl(4, 0);
    acl[0] = 2;  // version 2, little-endian
    // The entries stand in ascending order of tag, as the kernel requires. Only the entry for the
    // named user has a real id; the others carry 0xFFFFFFFF, meaning none.
    for (const Entry& e : {Entry{0x01, 6, 0xFFFFFFFF}, Entry{0x02, 4, 1234}, Entry{0x04, 4, 0xFFFFFFFF},
                           Entry{0x10, 4, 0xFFFFFFFF}, Entry{0x20, 4, 0xFFFFFFFF}}) {
        // Eight bytes for each entry, low byte first: two of tag, two of permissions, four of id.
        // User 1234 = 0x04D2 with read permission gives 02 00 04 00 D2 04 00 00. With the 4-byte
        // header the list is 4 + 5 * 8 = 44 bytes long.
        const uint8_t raw[8] = {static_cast<uint8_t>(e.tag), static_cast<uint8_t>(e.tag >> 8),
                                static_cast<uint8_t>(e.perm), 0,
                                static_cast<uint8_t>(e.id), static_cast<uint8_t>(e.id >> 8),
                                static_cast<uint8_t>(e.id >> 16), static_cast<uint8_t>(e.id >> 24)};
        acl.insert(acl.end(), raw, raw + 8);
    }
    // A refusal is only noted here, so that the user attribute is still checked before the test is
    // skipped.
    const bool hasAcl = ::setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;

    RecordingCheck check;
    ASSERT_EQ(Run("revised", check), FileStatus::Ok) << texts::FileStepText(failure.step, texts::Language::English) << ": " << failure.reason;
    char value[16] = {};
    ASSERT_EQ(::getxattr(target.c_str(), "user.kanafix.test", value, sizeof value), 4);
    // The attribute was stored without a closing zero, so the length is given explicitly.
    EXPECT_EQ(std::string(value, 4), "kept");
    if (!hasAcl) {
        GTEST_SKIP() << "this file system takes no ACLs";
    }
    std::vector<uint8_t> got(256);
    const ssize_t size = ::getxattr(target.c_str(), "system.posix_acl_access", got.data(), got.size());
    // getxattr returns -1 on failure, which the cast below would turn into an enormous size.
    ASSERT_GT(size, 0);
    got.resize(static_cast<size_t>(size));
    EXPECT_EQ(got, acl);
}

#endif  // !_WIN32

TEST_F(Install, FailuresLeaveTheFileAsItWasAndNothingBehind) {
    RecordingCheck failing(false);
    // All bytes reach the disk, but the check turns them down, so the new file is dropped before
    // it can replace the old one.
    EXPECT_EQ(Run("revised", failing), FileStatus::WriteFailed);
    EXPECT_EQ(failure.step, FileStep::VerifyNewFontFile);

    RecordingCheck check;
    // A name with no file behind it is refused; nothing new appears in the folder.
    EXPECT_EQ(folder->InstallFile("missing.otf", Bytes("x"), kTime, {}, check, failure),
              FileStatus::OpenFailed);

    // The file was replaced by another since it was read.
    EXPECT_EQ(Run("revised", check, FileIdentity{1, 2}), FileStatus::OpenFailed);
    // The identity {1, 2} does not match the font's, which stands for a file exchanged between
    // reading and installing. It is refused before anything is replaced.
    EXPECT_EQ(failure.ownReason, FileReason::FontReplacedSinceRead);

    // A step of the system fails (an I/O error), and is named as the step
    // that failed.
    for (const FileStep step : {FileStep::CreateNewFontFile, FileStep::WriteNewFontFile, FileStep::FlushNewFontFile,
                                FileStep::ReadBackNewFontFile, FileStep::SetNewFontTimes, FileStep::ReplaceFontFile}) {
        const char* name = texts::FileStepText(step, texts::Language::English);
        // Set before the hook goes in, as the hook compares each step with this value.
        g_failingStep = step;
        SetFileStepHook(FailNamedStep);
        EXPECT_NE(Run("revised", check), FileStatus::Ok) << name;
        // Taken out before the next checks, so that a later file operation is not made to fail.
        SetFileStepHook(nullptr);
        // The reported step must be the one that failed, not a later one or the clean-up that
        // follows.
        EXPECT_EQ(failure.step, step) << name;
        EXPECT_EQ(failure.error, FileError::InputOutput) << name;
    }
    g_failingStep = FileStep::None;
    EXPECT_EQ(ReadFileBytes(target), Bytes("installed font"));
    // Checked once after all the failures, so a leftover from any of them would show up here.
    EXPECT_EQ(NamesIn(dir_.Join("fonts")), (std::vector<std::string>{"N-QRZabc.otf"}));
}

#ifndef _WIN32
TEST_F(Install, ALinkOrAFullDiskLeavesEverythingAsItWas) {
    const std::string victim = dir_.Write("victim", "precious");
    fs::create_symlink(victim, dir_.Join("fonts/N-QRZlink.otf"));
    RecordingCheck check;
    EXPECT_EQ(folder->InstallFile("N-QRZlink.otf", Bytes("x"), kTime, {}, check, failure),
              FileStatus::OpenFailed);
    EXPECT_EQ(ReadFileBytes(victim), Bytes("precious"));
    EXPECT_TRUE(fs::is_symlink(dir_.Join("fonts/N-QRZlink.otf")));

    // The disk fills up while the new file is written.
    const pid_t child = ::fork();
    // The child reports through its exit code, because test failures recorded in its copy of
    // memory would never reach the parent. It exits with 0 only if both the status and the failed
    // step are right.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // The new content is 64 KiB, so writing breaks off at 4096 bytes, after the new file has
        // been created.
        rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        RecordingCheck inChild;
        ::_exit(Run(std::string(64 * 1024, 'x'), inChild) == FileStatus::WriteFailed &&
                        failure.step == FileStep::WriteNewFontFile
                    ? 0
                    : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // WIFEXITED is asked first: the exit status has no meaning if a signal ended the child.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(ReadFileBytes(target), Bytes("installed font"));
    // The link made above is still listed, and no half-written file has joined it.
    EXPECT_EQ(NamesIn(dir_.Join("fonts")), (std::vector<std::string>{"N-QRZabc.otf", "N-QRZlink.otf"}));
}

// A finished new file left by a process killed between linking it and
// renaming it is removed by the next install; other files of similar names
// stay.
TEST_F(Install, RemovesAFinishedFileAKilledInstallLeftBehind) {
    const std::string leftover = dir_.Write("fonts/.kanafix-0123456789abcdef.tmp", "revised");
    // The first element is the access time, the second the modification time. Both are kTime, as
    // on a file that an install has finished.
    const timespec times[2] = {{kTime, 0}, {kTime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, leftover.c_str(), times, 0), 0);
    // The name fits the pattern of a temporary file, but its time does not, so the name alone must
    // not be enough to delete it.
    dir_.Write("fonts/.kanafix-fedcba9876543210.tmp", "a user's file");  // today's time
    const std::string linked = dir_.Write("fonts/.kanafix-00000000000000aa.tmp", "two links");
    ASSERT_EQ(::utimensat(AT_FDCWD, linked.c_str(), times, 0), 0);
    // Name and time both fit this one, but a second link to it exists. That is reason enough to
    // leave it alone.
    ASSERT_EQ(::link(linked.c_str(), dir_.Join("elsewhere").c_str()), 0);
    RecordingCheck check;
    ASSERT_EQ(Run("revised", check), FileStatus::Ok);
    // Of the three files with a temporary name, only the one that met every condition is gone.
    EXPECT_EQ(NamesIn(dir_.Join("fonts")), (std::vector<std::string>{".kanafix-00000000000000aa.tmp",
                                                                      ".kanafix-fedcba9876543210.tmp",
                                                                      "N-QRZabc.otf"}));
}

#endif  // !_WIN32

#ifndef _WIN32
// Putting a kept copy back: the owner, group, mode and times given, not the
// old file's.
TEST_F(Install, TakesTheOwnerModeAndTimesItIsGiven) {
    const bool root = ::geteuid() == 0;
    FileAttributes attributes;
    // Without root the process can only give files to itself, so its own ids are used and the
    // checks below hold either way.
    attributes.owner = root ? 4321 : ::geteuid();
    attributes.group = root ? 8765 : ::getegid();
    attributes.mode = 0604;
    // One minute before the modification time, so that exchanging the two times would be noticed.
    attributes.access = kTime - 60;
    attributes.modification = kTime;
    RecordingCheck check;
    ASSERT_EQ(folder->InstallFileAs("N-QRZabc.otf", Bytes("kept"), attributes, {}, check, failure), FileStatus::Ok)
        << texts::FileStepText(failure.step, texts::Language::English) << ": " << failure.reason;
    struct stat st {};
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    // The ids are compared with what was asked for, which for root differs from those of the file
    // that SetUp wrote.
    EXPECT_EQ(st.st_uid, attributes.owner);
    EXPECT_EQ(st.st_gid, attributes.group);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_atim.tv_sec, kTime - 60);
    EXPECT_EQ(st.st_mtim.tv_sec, kTime);
    EXPECT_EQ(ReadFileBytes(target), Bytes("kept"));
    // Only an existing font is replaced.
    EXPECT_EQ(folder->InstallFileAs("missing.otf", Bytes("kept"), attributes, {}, check, failure),
              FileStatus::OpenFailed);
    EXPECT_EQ(NamesIn(dir_.Join("fonts")), std::vector<std::string>{"N-QRZabc.otf"});
}
#endif  // !_WIN32

// Files of our own below a held folder: folders made when missing, never
// through a link; a file written whole with its times, replacing any of its
// name; a failure at any step leaves the old file and nothing beside it.
TEST(OwnFiles, AreWrittenWholeInHeldFolders) {
    SystemFiles sys;
    TempDir dir;
    std::unique_ptr<OpenFolder> top = sys.OpenFolderNoLinks(dir.MakeFolder("backups"));
    ASSERT_NE(top, nullptr);
    FileFailure failure;
    std::unique_ptr<OpenFolder> made = top->MakeSubfolder("usr", failure);
    // Shows the reason for a failure and stops, since `made` is used from here on.
    ASSERT_NE(made, nullptr) << failure.reason;
    std::unique_ptr<OpenFolder> again = top->MakeSubfolder("usr", failure);
    ASSERT_NE(again, nullptr);
    // The second call finds the folder already there and opens it, which counts as success; the
    // equal identity shows that no other folder was made.
    EXPECT_EQ(again->Identity(), made->Identity());
    // The parent is not a sub-folder, so the name must not lead out of the held folder.
    EXPECT_EQ(top->MakeSubfolder("..", failure), nullptr);
#ifndef _WIN32
    // A folder made here is open to its owner only.
    EXPECT_EQ(made->Attributes().mode, 0700u);
    EXPECT_EQ(made->Attributes().owner, static_cast<uint32_t>(::geteuid()));
    const std::string elsewhere = dir.MakeFolder("elsewhere");
    fs::create_directory_symlink(elsewhere, dir.Join("backups/link"));
    // The name exists and leads to a real folder, yet it is refused: files meant for this place
    // would otherwise land elsewhere.
    EXPECT_EQ(top->MakeSubfolder("link", failure), nullptr);
    EXPECT_FALSE(failure.reason.empty());
#endif

    FileAttributes attributes;
    attributes.mode = 0600;
    attributes.access = 1291129200;
    attributes.modification = 1291129260;
    const std::string copy = dir.Join("backups/usr/a.otf.kanafix-backup");
    // The first round creates the file, the second replaces it. The second content is far shorter,
    // so writing over the old file in place would leave its tail behind.
    for (const std::string& bytes : {std::string(3 * 1024 * 1024 + 1, 'k'), std::string("second")}) {
        ASSERT_EQ(made->WriteFile("a.otf.kanafix-backup", Bytes(bytes), attributes, failure), FileStatus::Ok)
            << texts::FileStepText(failure.step, texts::Language::English) << ": " << failure.reason;
        EXPECT_EQ(ReadFileBytes(copy), Bytes(bytes));
    }
    FileTime access = 0, modification = 0;
    ASSERT_TRUE(sys.GetFileTimes(copy, access, modification));
    // Only the modification time is compared, because reading the file above may have moved the
    // access time.
    EXPECT_EQ(modification, 1291129260);
#ifndef _WIN32
    EXPECT_EQ(fs::status(copy).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(made->WriteFile("../escape", Bytes("x"), attributes, failure), FileStatus::OpenFailed);
#endif

    // (Linux writes a copy as it installs a font; Windows has steps of its own.)
#ifdef _WIN32
    const FileStep steps[] = {FileStep::CreateNewFile, FileStep::WriteNewFile,    FileStep::FlushNewFile,
                              FileStep::VerifyNewFile, FileStep::SetNewFileTimes, FileStep::PutNewFileInPlace};
#else
    const FileStep steps[] = {FileStep::CreateNewFontFile,   FileStep::WriteNewFontFile, FileStep::FlushNewFontFile,
                              FileStep::ReadBackNewFontFile, FileStep::SetNewFontTimes,  FileStep::ReplaceFontFile};
#endif
    for (const FileStep step : steps) {
        const char* name = texts::FileStepText(step, texts::Language::English);
        // The same order as in the install test: choose the step, install the hook, run, remove
        // the hook, then compare.
        g_failingStep = step;
        SetFileStepHook(FailNamedStep);
        EXPECT_NE(made->WriteFile("a.otf.kanafix-backup", Bytes("third"), attributes, failure), FileStatus::Ok)
            << name;
        SetFileStepHook(nullptr);
        EXPECT_EQ(failure.step, step) << name;
    }
    g_failingStep = FileStep::None;
    // After six failed attempts the file still holds the last content that was written
    // successfully.
    EXPECT_EQ(ReadFileBytes(copy), Bytes("second"));
    EXPECT_EQ(NamesIn(dir.Join("backups/usr")), std::vector<std::string>{"a.otf.kanafix-backup"});
#ifndef _WIN32
    // A process killed between naming a new file and renaming it left it
    // behind: the next file written there removes it.
    dir.Write("backups/usr/.kanafix-0123456789abcdef.tmp", "left behind");
    // Writing under another name is enough to clear the leftover. It carries the current time and
    // not an old one, so its age does not protect it here.
    ASSERT_EQ(made->WriteFile("b.otf.kanafix-backup", Bytes("b"), attributes, failure), FileStatus::Ok);
    EXPECT_EQ(NamesIn(dir.Join("backups/usr")),
              (std::vector<std::string>{"a.otf.kanafix-backup", "b.otf.kanafix-backup"}));
#endif
}

TEST(UnnamedTemporaryFile, IsWrittenCheckedAndGone) {
    SystemFiles sys;
    TempDir dir;
    const std::string folder = dir.MakeFolder("tmp");
    RecordingCheck check;
    FileFailure failure;
    EXPECT_EQ(sys.WriteUnnamedTemporaryFile(folder, Bytes("revised font"), check, failure), FileStatus::Ok);
    // The check sees the bytes even though the file never gets a name that outlasts the call.
    EXPECT_EQ(check.seen, Bytes("revised font"));
    RecordingCheck failing(false);
    // The bytes are written, but the check's refusal turns the result into a failure.
    EXPECT_EQ(sys.WriteUnnamedTemporaryFile(folder, Bytes("x"), failing, failure), FileStatus::WriteFailed);
    // Covers both calls above: neither success nor refusal leaves a name in the folder.
    EXPECT_TRUE(NamesIn(folder).empty());
    EXPECT_EQ(sys.WriteUnnamedTemporaryFile(dir.Join("missing/"), Bytes("x"), check, failure),
              FileStatus::OpenFailed);
    // The failure is put down to opening the folder, so a wrong folder can be told from a full
    // disk.
    EXPECT_EQ(failure.step, FileStep::OpenTemporaryFolder);
    EXPECT_EQ(failure.error, FileError::NotFound);
}

#ifndef _WIN32
TEST(RunLock, OneHolderAtATime) {
    TempDir dir;
    const std::string path = dir.Join("run.lock");
    std::unique_ptr<RunLock> first;
    FileFailure failure;
    ASSERT_EQ(ClaimLockFile(path, first, failure), LockStatus::Claimed);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // Another open of the file (as another process would) cannot take it.
    std::unique_ptr<RunLock> second;
    // The lock is refused even within the same process, so it must belong to the open file and not
    // to the process as a whole.
    EXPECT_EQ(ClaimLockFile(path, second, failure), LockStatus::HeldElsewhere);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(failure.ReasonIn(texts::Language::English), "another run holds " + path);
    const pid_t child = ::fork();
    // The child inherits the parent's open lock file but opens the path again for its own claim,
    // which has to be refused. It reports through its exit code.
    if (child == 0) {
        std::unique_ptr<RunLock> inChild;
        FileFailure childFailure;
        ::_exit(ClaimLockFile(path, inChild, childFailure) == LockStatus::HeldElsewhere ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Releases the lock. The child has already ended, so it cannot keep the inherited open file
    // alive.
    first.reset();
    // The lock file may still be lying there; what counts is whether someone holds it, not whether
    // it exists.
    EXPECT_EQ(ClaimLockFile(path, second, failure), LockStatus::Claimed);
}

TEST(RunLock, RefusesALinkOrAFileOfAnotherUser) {
    TempDir dir;
    const std::string victim = dir.Write("victim", "precious");
    fs::create_symlink(victim, dir.Join("link.lock"));
    std::unique_ptr<RunLock> lock;
    FileFailure failure;
    // Unavailable, not HeldElsewhere: the file cannot serve as a lock at all, so waiting for
    // another run to end would not help.
    EXPECT_EQ(ClaimLockFile(dir.Join("link.lock"), lock, failure), LockStatus::Unavailable);
    EXPECT_EQ(ReadFileBytes(victim), Bytes("precious"));
    ::mkfifo(dir.Join("fifo.lock").c_str(), 0600);
    // With no process at the other end, a plain open of a FIFO could wait for ever, so the claim
    // has to come back with a refusal.
    EXPECT_EQ(ClaimLockFile(dir.Join("fifo.lock"), lock, failure), LockStatus::Unavailable);
    // The reason names the file, in either language.
    EXPECT_EQ(failure.ReasonIn(texts::Language::English), dir.Join("fifo.lock") + " is not a regular file of this user");
    EXPECT_EQ(failure.ReasonIn(texts::Language::Japanese),
              dir.Join("fifo.lock") + " はこのユーザーの通常のファイルではありません");
    if (::geteuid() == 0) {
        const std::string foreign = dir.Write("foreign.lock", "");
        // Only root can hand the file to another user, so an ordinary run leaves this case out.
        ASSERT_EQ(::chown(foreign.c_str(), 4321, 4321), 0);
        EXPECT_EQ(ClaimLockFile(foreign, lock, failure), LockStatus::Unavailable);
    }
    // None of the refusals above may have handed out a lock.
    EXPECT_EQ(lock, nullptr);
}

#endif  // !_WIN32

}  // namespace
}  // namespace kanafix::platform
