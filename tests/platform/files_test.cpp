#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/posix_platform.h"
#include "support/temp_dir.h"

namespace kanafix::platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Names in the folder, for checking that no sibling or temporary file stayed.
std::vector<std::string> NamesIn(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `action` in a child process whose files may not grow beyond
// `limit` bytes, so a write fails even for root; returns the child's
// FileStatus.
FileStatus WithFileSizeLimit(rlim_t limit, const std::function<FileStatus()>& action) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::_exit(static_cast<int>(action()));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return static_cast<FileStatus>(WEXITSTATUS(status));
}

class Files : public ::testing::Test {
protected:
    PosixPlatform sys_;
    TempDir dir_;
};

TEST_F(Files, ReadWholeFileReadsRegularFilesWithinTheLimit) {
    const std::string path = dir_.Write("font.otf", "OTTO and more");
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_EQ(sys_.ReadWholeFile(path, out, 1000), FileStatus::Ok);
    EXPECT_EQ(out, Bytes("OTTO and more"));

    EXPECT_EQ(sys_.ReadWholeFile(path, out, 13), FileStatus::Ok);
    EXPECT_EQ(sys_.ReadWholeFile(path, out, 12), FileStatus::TooLarge);

    const std::string empty = dir_.Write("empty", "");
    out = {9};
    EXPECT_EQ(sys_.ReadWholeFile(empty, out, 1000), FileStatus::Ok);
    EXPECT_TRUE(out.empty());

    // A link to a regular file is read like the file.
    fs::create_symlink(path, dir_.Join("link"));
    EXPECT_EQ(sys_.ReadWholeFile(dir_.Join("link"), out, 1000), FileStatus::Ok);
    EXPECT_EQ(out, Bytes("OTTO and more"));
}

TEST_F(Files, ReadWholeFileRefusesWhatIsNoRegularFileWithoutBlocking) {
    std::vector<uint8_t> out;
    EXPECT_EQ(sys_.ReadWholeFile(dir_.Join("missing"), out, 1000), FileStatus::OpenFailed);
    EXPECT_EQ(sys_.ReadWholeFile(dir_.MakeFolder("folder"), out, 1000), FileStatus::OpenFailed);
    // A FIFO with no writer would block an ordinary open for ever.
    const std::string fifo = dir_.Join("N-QRZfifo.otf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(sys_.ReadWholeFile(fifo, out, 1000), FileStatus::OpenFailed);
    EXPECT_EQ(sys_.ReadWholeFile("/dev/zero", out, 1000), FileStatus::OpenFailed);
}

TEST_F(Files, CreateNewFileWritesAPrivateFile) {
    const std::string path = dir_.Join("temp123");
    EXPECT_EQ(sys_.CreateNewFile(path, Bytes("revised")), FileStatus::Ok);
    EXPECT_EQ(ReadFileBytes(path), Bytes("revised"));
    EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(Files, CreateNewFileRefusesPlantedFilesAndLinks) {
    const std::string planted = dir_.Write("planted", "someone else's");
    EXPECT_EQ(sys_.CreateNewFile(planted, Bytes("mine")), FileStatus::Exists);
    EXPECT_EQ(ReadFileBytes(planted), Bytes("someone else's"));

    const std::string victim = dir_.Write("victim", "precious");
    fs::create_symlink(victim, dir_.Join("link"));
    EXPECT_EQ(sys_.CreateNewFile(dir_.Join("link"), Bytes("mine")), FileStatus::Exists);
    EXPECT_EQ(ReadFileBytes(victim), Bytes("precious"));

    // A dangling link would otherwise create its target.
    fs::create_symlink(dir_.Join("would-be-created"), dir_.Join("dangling"));
    EXPECT_EQ(sys_.CreateNewFile(dir_.Join("dangling"), Bytes("mine")), FileStatus::Exists);
    EXPECT_FALSE(fs::exists(dir_.Join("would-be-created")));

    EXPECT_EQ(sys_.CreateNewFile(dir_.Join("no-folder/file"), Bytes("x")), FileStatus::OpenFailed);
}

TEST_F(Files, CreateNewFileRemovesAHalfWrittenFile) {
    const std::string path = dir_.Join("temp");
    const std::vector<uint8_t> large(64 * 1024, 0x55);
    EXPECT_EQ(WithFileSizeLimit(4096, [&] { return sys_.CreateNewFile(path, large); }),
              FileStatus::WriteFailed);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(Files, ReplaceFileReplacesContentKeepingModeAndOwner) {
    const std::string source = dir_.Write("source", "new font bytes");
    const std::string target = dir_.Write("fonts/N-QRZabc.otf", "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
    }

    EXPECT_EQ(sys_.ReplaceFile(source, target), FileStatus::Ok);
    EXPECT_EQ(ReadFileBytes(target), Bytes("new font bytes"));
    EXPECT_EQ(ModeOf(target), 0640u);
    struct stat st {};
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 8765u);
    } else {
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
    EXPECT_EQ(ReadFileBytes(source), Bytes("new font bytes"));
    // Nothing but the font in its folder: the sibling was renamed, not left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Join("fonts")), fs::directory_iterator()), 1);
}

TEST_F(Files, ReplaceFileFailureLeavesTheTargetAsItWas) {
    const std::string target = dir_.Write("N-QRZabc.otf", "installed font");
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    const std::string fifo = dir_.Join("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir_.Write("big", std::string(64 * 1024, 'x'));
    const std::vector<std::string> before = NamesIn(dir_);

    EXPECT_EQ(sys_.ReplaceFile(dir_.Join("missing"), target), FileStatus::OpenFailed);
    EXPECT_EQ(sys_.ReplaceFile(fifo, target), FileStatus::OpenFailed);
    EXPECT_EQ(sys_.ReplaceFile(dir_.MakeFolder("folder"), target), FileStatus::OpenFailed);
    ::rmdir(dir_.Join("folder").c_str());
    // The disk "fills up" while the sibling is written.
    EXPECT_EQ(WithFileSizeLimit(4096, [&] { return sys_.ReplaceFile(big, target); }),
              FileStatus::WriteFailed);

    EXPECT_EQ(ReadFileBytes(target), Bytes("installed font"));
    EXPECT_EQ(ModeOf(target), 0644u);
    EXPECT_EQ(NamesIn(dir_), before);
}

TEST_F(Files, ReplaceFileRefusesATargetThatIsNoRegularFile) {
    const std::string source = dir_.Write("source", "new");
    const std::string victim = dir_.Write("victim", "precious");
    const std::string link = dir_.Join("N-QRZabc.otf");
    fs::create_symlink(victim, link);

    EXPECT_EQ(sys_.ReplaceFile(source, link), FileStatus::OpenFailed);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(victim), Bytes("precious"));
    EXPECT_EQ(sys_.ReplaceFile(source, dir_.Join("missing")), FileStatus::OpenFailed);
    EXPECT_FALSE(fs::exists(dir_.Join("missing")));
    EXPECT_EQ(sys_.ReplaceFile(source, dir_.MakeFolder("folder")), FileStatus::OpenFailed);
}

TEST_F(Files, WriteFileAtomicallyCreatesOrReplacesButNeverThroughALink) {
    const std::string path = dir_.Join("out.bin");
    EXPECT_EQ(sys_.WriteFileAtomically(path, Bytes("first")), FileStatus::Ok);
    EXPECT_EQ(ReadFileBytes(path), Bytes("first"));

    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    EXPECT_EQ(sys_.WriteFileAtomically(path, Bytes("second")), FileStatus::Ok);
    EXPECT_EQ(ReadFileBytes(path), Bytes("second"));
    EXPECT_EQ(ModeOf(path), 0604u);

    const std::string victim = dir_.Write("victim", "precious");
    fs::create_symlink(victim, dir_.Join("link"));
    EXPECT_EQ(sys_.WriteFileAtomically(dir_.Join("link"), Bytes("x")), FileStatus::OpenFailed);
    EXPECT_EQ(ReadFileBytes(victim), Bytes("precious"));
    EXPECT_TRUE(fs::is_symlink(dir_.Join("link")));

    EXPECT_EQ(sys_.WriteFileAtomically(dir_.Join("no-folder/out"), Bytes("x")), FileStatus::OpenFailed);
    EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"link", "out.bin", "victim"}));
}

TEST_F(Files, FileTimesAreSetOnRegularFilesOnly) {
    const std::string path = dir_.Write("font", "x");
    constexpr FileTime kTime = 1291129200;
    EXPECT_EQ(sys_.SetFileTimes(path, kTime), FileStatus::Ok);
    FileTime access = 0;
    FileTime modification = 0;
    ASSERT_TRUE(sys_.GetFileTimes(path, access, modification));
    EXPECT_EQ(access, kTime);
    EXPECT_EQ(modification, kTime);

    // Through a link: refused, and the link's target keeps its times.
    const std::string victim = dir_.Write("victim", "y");
    FileTime victimAccess = 0;
    FileTime victimModification = 0;
    ASSERT_TRUE(sys_.GetFileTimes(victim, victimAccess, victimModification));
    fs::create_symlink(victim, dir_.Join("link"));
    EXPECT_EQ(sys_.SetFileTimes(dir_.Join("link"), kTime), FileStatus::OpenFailed);
    ASSERT_TRUE(sys_.GetFileTimes(victim, access, modification));
    EXPECT_EQ(modification, victimModification);

    EXPECT_EQ(sys_.SetFileTimes(dir_.Join("missing"), kTime), FileStatus::OpenFailed);
    EXPECT_FALSE(fs::exists(dir_.Join("missing")));
    EXPECT_EQ(sys_.SetFileTimes(dir_.MakeFolder("folder"), kTime), FileStatus::OpenFailed);
    const std::string fifo = dir_.Join("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(sys_.SetFileTimes(fifo, kTime), FileStatus::OpenFailed);
    EXPECT_FALSE(sys_.GetFileTimes(dir_.Join("missing"), access, modification));
}

TEST_F(Files, DeleteAndExistence) {
    const std::string path = dir_.Write("temp", "x");
    EXPECT_TRUE(sys_.FileExists(path));
    EXPECT_TRUE(sys_.DeleteFile(path));
    EXPECT_FALSE(sys_.FileExists(path));
    EXPECT_TRUE(sys_.DeleteFile(path));  // already gone: no error

    // A dangling link exists as a name; deleting it leaves its target alone.
    const std::string victim = dir_.Write("victim", "y");
    fs::create_symlink(victim, dir_.Join("link"));
    fs::create_symlink(dir_.Join("nowhere"), dir_.Join("dangling"));
    EXPECT_TRUE(sys_.FileExists(dir_.Join("dangling")));
    EXPECT_TRUE(sys_.DeleteFile(dir_.Join("link")));
    EXPECT_TRUE(fs::exists(victim));

    EXPECT_FALSE(sys_.DeleteFile(dir_.MakeFolder("folder")));
}

}  // namespace
}  // namespace kanafix::platform
