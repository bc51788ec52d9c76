/*
 * Exercises reading, exclusive creation, atomic replacement and deletion of files through the
 * fixture's sys_, with real files below its temporary folder dir_. The tests compare the returned
 * FileStatus and then look at the disk, because a refused call must also leave existing files,
 * link targets and the folder's list of names untouched. Links, FIFOs and permission bits are
 * checked on POSIX systems only. Failing writes are provoked in a forked child with a small file
 * size limit, whose status comes back as its exit code.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir_fixture.h"

namespace kanafix::platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;

std::vector<uint8_t> Bytes(const std::string& text) {
    return testing::TextBytes(text);
}

std::vector<std::string> NamesIn(const TempDir& dir) {
    return testing::NamesIn(dir.folder());
}

#ifndef _WIN32
// Uses lstat, so a link would report its own mode and not its target's. The mask keeps the
// permission bits together with set-uid, set-gid and sticky. If lstat fails, the test is marked as
// failed and the zeroed struct gives 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Runs `action` in a child process whose files may not grow beyond
// `limit` bytes, so a write fails even for root; returns the child's
// FileStatus.
FileStatus WithFileSizeLimit(rlim_t limit, const std::function<FileStatus()>& action) {
    // The limit is set in a child because it holds for the whole process, and an ordinary user
    // could not raise the hard limit again for the tests that follow.
    const pid_t child = ::fork();
    // Past the limit the system sends SIGXFSZ, which ends a process by default. Ignoring it makes
    // the write return an error instead, which is the path under test. _exit then leaves without
    // running destructors or exit handlers that belong to the parent.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::_exit(static_cast<int>(action()));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // WEXITSTATUS means something only after a normal exit. It carries the low 8 bits, so
    // FileStatus values have to stay below 256 to survive the trip.
    EXPECT_TRUE(WIFEXITED(status));
    return static_cast<FileStatus>(WEXITSTATUS(status));
}

#endif

using Files = testing::TempDirTest;

TEST_F(Files, ReadWholeFileReadsRegularFilesWithinTheLimit) {
    const std::string path = dir_.Write("font.otf", "OTTO and more");
    // Old contents in the vector show that a read replaces them and does not append.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_EQ(sys_.ReadWholeFile(path, out, 1000), FileStatus::Ok);
    EXPECT_EQ(out, Bytes("OTTO and more"));

    // The text is 13 bytes long, so the limit is inclusive: 13 passes and 12 is too large.
    EXPECT_EQ(sys_.ReadWholeFile(path, out, 13), FileStatus::Ok);
    EXPECT_EQ(sys_.ReadWholeFile(path, out, 12), FileStatus::TooLarge);

    const std::string empty = dir_.Write("empty", "");
    // An empty file is a success that must still clear the vector.
    out = {9};
    EXPECT_EQ(sys_.ReadWholeFile(empty, out, 1000), FileStatus::Ok);
    EXPECT_TRUE(out.empty());

#ifndef _WIN32
    // A link to a regular file is read like the file.
    fs::create_symlink(path, dir_.Join("link"));
    EXPECT_EQ(sys_.ReadWholeFile(dir_.Join("link"), out, 1000), FileStatus::Ok);
    EXPECT_EQ(out, Bytes("OTTO and more"));
#endif
}

TEST_F(Files, ReadWholeFileRefusesWhatIsNoRegularFileWithoutBlocking) {
    std::vector<uint8_t> out;
    EXPECT_EQ(sys_.ReadWholeFile(dir_.Join("missing"), out, 1000), FileStatus::OpenFailed);
    EXPECT_EQ(sys_.ReadWholeFile(dir_.MakeFolder("folder"), out, 1000), FileStatus::OpenFailed);
#ifdef _WIN32
    // A device is no file, whatever folder it is named in.
    EXPECT_EQ(sys_.ReadWholeFile("NUL", out, 1000), FileStatus::OpenFailed);
    EXPECT_EQ(sys_.ReadWholeFile(dir_.Join("NUL"), out, 1000), FileStatus::OpenFailed);
#else
    // A FIFO with no writer would block an ordinary open for ever.
    const std::string fifo = dir_.Join("N-QRZfifo.otf");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(sys_.ReadWholeFile(fifo, out, 1000), FileStatus::OpenFailed);
    // This device never runs out of bytes. OpenFailed, not TooLarge, shows that it is refused for
    // its type before the size limit comes into play.
    EXPECT_EQ(sys_.ReadWholeFile("/dev/zero", out, 1000), FileStatus::OpenFailed);
#endif
}

TEST_F(Files, CreateNewFileWritesAPrivateFile) {
    const std::string path = dir_.Join("temp123");
    EXPECT_EQ(sys_.CreateNewFile(path, Bytes("revised")), FileStatus::Ok);
    EXPECT_EQ(ReadFileBytes(path), Bytes("revised"));
#ifndef _WIN32
    // Only the owner may read or write the new file.
    EXPECT_EQ(ModeOf(path), 0600u);
#endif
}

TEST_F(Files, CreateNewFileRefusesPlantedFilesAndLinks) {
    const std::string planted = dir_.Write("planted", "someone else's");
    EXPECT_EQ(sys_.CreateNewFile(planted, Bytes("mine")), FileStatus::Exists);
    EXPECT_EQ(ReadFileBytes(planted), Bytes("someone else's"));
    // A missing parent folder is OpenFailed; Exists is kept for a name that is already taken.
    EXPECT_EQ(sys_.CreateNewFile(dir_.Join("no-folder/file"), Bytes("x")), FileStatus::OpenFailed);
#ifndef _WIN32
    const std::string victim = dir_.Write("victim", "precious");
    fs::create_symlink(victim, dir_.Join("link"));
    // The link's own name counts as taken, so nothing is written through it to the victim.
    EXPECT_EQ(sys_.CreateNewFile(dir_.Join("link"), Bytes("mine")), FileStatus::Exists);
    EXPECT_EQ(ReadFileBytes(victim), Bytes("precious"));

    // A dangling link would otherwise create its target.
    fs::create_symlink(dir_.Join("would-be-created"), dir_.Join("dangling"));
    EXPECT_EQ(sys_.CreateNewFile(dir_.Join("dangling"), Bytes("mine")), FileStatus::Exists);
    EXPECT_FALSE(fs::exists(dir_.Join("would-be-created")));
#endif
}

#ifndef _WIN32
TEST_F(Files, CreateNewFileRemovesAHalfWrittenFile) {
    const std::string path = dir_.Join("temp");
    const std::vector<uint8_t> large(64 * 1024, 0x55);
    // The 64 KiB cannot fit under 4096 bytes, so the write fails after the file has been created.
    // The child shares the file system with the parent, which can therefore check that the name is
    // gone.
    EXPECT_EQ(WithFileSizeLimit(4096, [&] { return sys_.CreateNewFile(path, large); }),
              FileStatus::WriteFailed);
    EXPECT_FALSE(fs::exists(path));
}
#endif

TEST_F(Files, WriteFileAtomicallyCreatesOrReplacesButNeverThroughALink) {
    const std::string path = dir_.Join("out.bin");
    EXPECT_EQ(sys_.WriteFileAtomically(path, Bytes("first")), FileStatus::Ok);
    EXPECT_EQ(ReadFileBytes(path), Bytes("first"));

#ifndef _WIN32
    // 0604 differs from the 0600 of a newly created file, so finding it again after the second
    // write shows that the replaced file's mode was carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
#endif
    EXPECT_EQ(sys_.WriteFileAtomically(path, Bytes("second")), FileStatus::Ok);
    EXPECT_EQ(ReadFileBytes(path), Bytes("second"));
    EXPECT_EQ(sys_.WriteFileAtomically(dir_.Join("no-folder/out"), Bytes("x")), FileStatus::OpenFailed);
    EXPECT_EQ(sys_.WriteFileAtomically(dir_.MakeFolder("folder"), Bytes("x")), FileStatus::OpenFailed);
#ifdef _WIN32
    // The full list of names also shows that neither the writes that succeeded nor those that
    // failed left a temporary file behind.
    EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"folder", "out.bin"}));
#else
    EXPECT_EQ(ModeOf(path), 0604u);

    const std::string victim = dir_.Write("victim", "precious");
    fs::create_symlink(victim, dir_.Join("link"));
    EXPECT_EQ(sys_.WriteFileAtomically(dir_.Join("link"), Bytes("x")), FileStatus::OpenFailed);
    EXPECT_EQ(ReadFileBytes(victim), Bytes("precious"));
    // The link must still be a link: replacing it with a regular file would leave the victim
    // intact too, but is not allowed.
    EXPECT_TRUE(fs::is_symlink(dir_.Join("link")));
    EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"folder", "link", "out.bin", "victim"}));
#endif
}

TEST_F(Files, DeleteAndExistence) {
    const std::string path = dir_.Write("temp", "x");
    EXPECT_TRUE(sys_.FileExists(path));
    EXPECT_TRUE(sys_.DeleteFile(path));
    EXPECT_FALSE(sys_.FileExists(path));
    EXPECT_TRUE(sys_.DeleteFile(path));  // already gone: no error
    // A folder is refused, even an empty one.
    EXPECT_FALSE(sys_.DeleteFile(dir_.MakeFolder("folder")));
#ifndef _WIN32
    // A dangling link exists as a name; deleting it leaves its target alone.
    const std::string victim = dir_.Write("victim", "y");
    fs::create_symlink(victim, dir_.Join("link"));
    fs::create_symlink(dir_.Join("nowhere"), dir_.Join("dangling"));
    EXPECT_TRUE(sys_.FileExists(dir_.Join("dangling")));
    // Deleting works on the name itself, so the link goes and the victim stays.
    EXPECT_TRUE(sys_.DeleteFile(dir_.Join("link")));
    EXPECT_TRUE(fs::exists(victim));
#endif
}

}  // namespace
}  // namespace kanafix::platform
