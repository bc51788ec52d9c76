#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "env/environment.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace kanafix::env {
namespace {

TEST(SingleInstanceName, FileNameWithoutLastExtensionPlusExe) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/opt/kanafix/Kanafix", "Kanafix.EXE"},
        {"/opt/kanafix/Fix.bin", "Fix.EXE"},
        {"Fix.bin", "Fix.EXE"},
        {"/usr/local/bin/kanaFIX.Exe", "kanaFIX.EXE"},
        {"/a.b/Tool.tar.gz", "Tool.tar.EXE"},
        {"/a.b/Tool", "Tool.EXE"},
        {"/opt/.hidden", ".hidden.EXE"},
        {"/opt/name with blank.x", "name with blank.EXE"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(SingleInstanceName(test.path), test.name) << test.path;
    }
}

TEST(ClaimSingleInstance, ClaimsTheNameOfTheRunningExecutable) {
    testing::FakePlatform fake;
    fake.executablePath = "/opt/kanafix-test-" + std::to_string(::getpid()) + "/Claimer.bin";
    platform::ScopedPlatform scoped(fake);
    EXPECT_TRUE(ClaimSingleInstance());
    EXPECT_FALSE(ClaimSingleInstance());  // held, here by this very process
    // A copy of the same program under another extension claims the same name.
    fake.executablePath = "/opt/kanafix-test-" + std::to_string(::getpid()) + "/Claimer";
    EXPECT_FALSE(ClaimSingleInstance());
    fake.executablePath = "/opt/kanafix-test-" + std::to_string(::getpid()) + "/Other";
    EXPECT_TRUE(ClaimSingleInstance());
}

// A copy of the probe program started as its own process, talking through
// two pipes.
class Probe {
public:
    explicit Probe(const std::string& program) {
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toChild[0], STDIN_FILENO);
            ::dup2(fromChild[1], STDOUT_FILENO);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
    }
    ~Probe() { Finish(); }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // The next byte the probe writes; 0 when it ended instead.
    char Read() {
        char byte = 0;
        while (out_ >= 0) {
            const ssize_t got = ::read(out_, &byte, 1);
            if (got == 1) {
                return byte;
            }
            if (got == 0 || errno != EINTR) {
                break;
            }
        }
        return 0;
    }
    bool Go() { return in_ >= 0 && ::write(in_, "g", 1) == 1; }

    // Closes its input so it ends, and waits for it.
    void Finish() {
        CloseFd(in_);
        CloseFd(out_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }
    // Ends it without letting it clean up anything.
    void Kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
        }
        Finish();
    }

private:
    static void CloseFd(int& fd) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
};

class SingleInstanceProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);  // a probe that died must fail the test, not end it
        // The probe is built beside this test program.
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        probe_ = self.parent_path() / "kanafix_env_instance_probe";
        ASSERT_TRUE(std::filesystem::exists(probe_)) << probe_;
        // Names of this run only, so parallel test runs never meet.
        std::random_device random;
        stem_ = "KfxProbe" + std::to_string(::getpid()) + "x" + std::to_string(random() % 100000);
    }

    // The probe copied into the temporary folder under `fileName`.
    std::string Install(const std::string& fileName) {
        const std::filesystem::path target = dir_.path() / fileName;
        std::filesystem::copy_file(probe_, target, std::filesystem::copy_options::overwrite_existing);
        return target.string();
    }

    testing::TempDir dir_;
    std::filesystem::path probe_;
    std::string stem_;
};

TEST_F(SingleInstanceProcesses, ExactlyOneOfTwoCopiesStartedTogetherWins) {
    // Two files whose names claim the same instance name (stem + ".EXE").
    const std::string first = Install(stem_);
    const std::string second = Install(stem_ + ".bin");
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Probe a(first);
        Probe b(second);
        ASSERT_EQ(a.Read(), 'R');
        ASSERT_EQ(b.Read(), 'R');
        ASSERT_TRUE(a.Go());
        ASSERT_TRUE(b.Go());
        const char resultA = a.Read();
        const char resultB = b.Read();
        ASSERT_TRUE((resultA == '1' && resultB == '0') || (resultA == '0' && resultB == '1'))
            << "results " << resultA << " and " << resultB;
        // Both end here; the next round can only win if the claim went with them.
    }
}

TEST_F(SingleInstanceProcesses, ACopyUnderAnotherNameRunsBeside) {
    Probe holder(Install(stem_));
    ASSERT_EQ(holder.Read(), 'R');
    ASSERT_TRUE(holder.Go());
    ASSERT_EQ(holder.Read(), '1');

    Probe sameName(Install(stem_ + ".run"));
    ASSERT_EQ(sameName.Read(), 'R');
    ASSERT_TRUE(sameName.Go());
    EXPECT_EQ(sameName.Read(), '0');

    Probe otherName(Install(stem_ + "Other"));
    ASSERT_EQ(otherName.Read(), 'R');
    ASSERT_TRUE(otherName.Go());
    EXPECT_EQ(otherName.Read(), '1');
}

TEST_F(SingleInstanceProcesses, TheClaimEndsWithItsProcessHoweverItEnds) {
    const std::string program = Install(stem_);
    Probe holder(program);
    ASSERT_EQ(holder.Read(), 'R');
    ASSERT_TRUE(holder.Go());
    ASSERT_EQ(holder.Read(), '1');
    holder.Kill();

    Probe next(program);
    ASSERT_EQ(next.Read(), 'R');
    ASSERT_TRUE(next.Go());
    EXPECT_EQ(next.Read(), '1');
}

}  // namespace
}  // namespace kanafix::env
