#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "env/environment.h"
#include "platform/paths.h"
#include "support/child_process.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

// After the headers whose members windows.h would rename (DeleteFile).
#ifdef _WIN32
#include <windows.h>
#endif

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
    testing::FakeMachine fake;
    fake.executablePath = "/opt/kanafix-test-" + std::to_string(testing::CurrentProcessId()) + "/Claimer.bin";
    platform::ScopedMachine scoped(fake);
    EXPECT_TRUE(ClaimSingleInstance());
    EXPECT_FALSE(ClaimSingleInstance());  // held, here by this very process
    // A copy of the same program under another extension claims the same name.
    fake.executablePath = "/opt/kanafix-test-" + std::to_string(testing::CurrentProcessId()) + "/Claimer";
    EXPECT_FALSE(ClaimSingleInstance());
    fake.executablePath = "/opt/kanafix-test-" + std::to_string(testing::CurrentProcessId()) + "/Other";
    EXPECT_TRUE(ClaimSingleInstance());
}

// A copy of the probe program started as its own process, talking through
// its standard input and output.
class Probe {
public:
    explicit Probe(const std::string& program, const std::vector<std::string>& args = {}) {
        child_.Start(program, args);
    }

    // The next byte the probe writes; 0 when it ended instead.
    char Read() { return child_.ReadByte(); }
    bool Go() { return child_.WriteByte('g'); }
    // Ends it without letting it clean up anything.
    void Kill() { child_.Kill(); }

private:
    testing::ChildProcess child_;
};

class SingleInstanceProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        // The probe is built beside this test program.
        const std::string self = platform::Machine().ExecutablePath();
        probe_ = platform::JoinPath(platform::FolderOf(self), "kanafix_env_instance_probe" + platform::ExtensionOf(self));
        ASSERT_TRUE(platform::Files().FileExists(probe_)) << probe_;
        // Names of this run only, so parallel test runs never meet.
        std::random_device random;
        stem_ = "KfxProbe" + std::to_string(testing::CurrentProcessId()) + "x" + std::to_string(random() % 100000);
    }

    // The probe copied into the temporary folder under `fileName`.
    std::string Install(const std::string& fileName) {
        const std::string target = dir_.Join(fileName);
        std::filesystem::copy_file(testing::PathFromText(probe_), testing::PathFromText(target),
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    testing::TempDir dir_;
    std::string probe_;
    std::string stem_;
};

TEST_F(SingleInstanceProcesses, ExactlyOneOfTwoCopiesStartedTogetherWins) {
    // Two files whose names claim the same instance name (stem + ".EXE").
    const std::string first = Install(stem_);
    const std::string second = Install(stem_ + ".bin");
#ifdef _WIN32
    constexpr int kRounds = 12;  // a process takes far longer to start there
#else
    constexpr int kRounds = 50;
#endif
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

#ifdef _WIN32
// A second start brings the running copy's window to the front before it
// ends.
TEST_F(SingleInstanceProcesses, ASecondStartBringsTheRunningCopysWindowToTheFront) {
    Probe holder(Install(stem_), {"window"});
    ASSERT_EQ(holder.Read(), 'R');
    ASSERT_TRUE(holder.Go());
    ASSERT_EQ(holder.Read(), '1');
    ASSERT_EQ(holder.Read(), 'W');
    // Something else of ours in front first.
    const HWND mine = ::CreateWindowExW(0, L"STATIC", L"in front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 200,
                                        100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mine, nullptr);
    ::SetForegroundWindow(mine);

    Probe second(Install(stem_ + ".bin"), {"window"});
    ASSERT_EQ(second.Read(), 'R');
    ASSERT_TRUE(second.Go());
    ASSERT_EQ(second.Read(), '0');
    EXPECT_EQ(second.Read(), 'F');
    wchar_t title[64] = {};
    ::GetWindowTextW(::GetForegroundWindow(), title, 64);
    EXPECT_EQ(std::wstring(title).rfind(L"kanafix probe ", 0), 0u) << "in front: " << title;
    ::DestroyWindow(mine);
}

// With no window of the running copy on the screen, nothing is brought.
TEST_F(SingleInstanceProcesses, NoWindowOfTheRunningCopyIsNothingToBring) {
    Probe holder(Install(stem_));
    ASSERT_EQ(holder.Read(), 'R');
    ASSERT_TRUE(holder.Go());
    ASSERT_EQ(holder.Read(), '1');
    Probe second(Install(stem_ + ".bin"), {"window"});
    ASSERT_EQ(second.Read(), 'R');
    ASSERT_TRUE(second.Go());
    ASSERT_EQ(second.Read(), '0');
    EXPECT_EQ(second.Read(), 'N');
}
#endif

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
