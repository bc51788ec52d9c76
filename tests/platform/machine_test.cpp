/*
 * Checks the services that answer for the machine and the process: local time, temporary folder,
 * version, executable path, clock, random numbers, interrupts and single instance claims. The
 * POSIX and Windows builds have separate tests where the expected answers differ. ScopedEnv
 * changes an environment variable for one block and restores it. The last tests replace the
 * services behind Machine() and Process() with fakes, again for one block, and check that nested
 * replacements are undone in reverse order.
 */
#include <gtest/gtest.h>

#include <csignal>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/system_platform.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace kanafix::platform {
namespace {

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
public:
    // Keeps the pointer to the name without copying the text, so the name must outlive the object;
    // the tests here pass literals. A null value removes the variable.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied before Set runs, because changing the environment may invalidate the pointer
            // that getenv returned.
            old_ = old;
        }
        Set(name, value);
    }
    // A variable that was not set before is removed again, not left behind as an empty one.
    ~ScopedEnv() { Set(name_, old_ ? old_->c_str() : nullptr); }
    // A copy would restore the old value a second time, at the wrong moment.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // A null value means "remove". On Windows an empty value does the same. The time zone
    // functions are told to read TZ again afterwards, since the C library may keep the zone it
    // read earlier.
    static void Set(const char* name, const char* value) {
#ifdef _WIN32
        // (The runtime passes it on to the system's own environment.)
        ::_putenv_s(name, value != nullptr ? value : "");
        ::_tzset();
#else
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
        ::tzset();
#endif
    }

    const char* name_;
    // Empty when the variable was not set, which is different from being set to an empty string.
    std::optional<std::string> old_;
};

// A number of this process, for names no other run of the tests uses.
std::string ProcessTag() {
    return std::to_string(std::time(nullptr)) + "-" + std::to_string(std::rand());
}

#ifndef _WIN32
TEST(LocalTimeToFileTime, ConvertsLocalTimeByTheZoneRules) {
    PosixMachine sys;
    {
        // The sign in TZ counts westwards, so "JST-9" is nine hours ahead of UTC: 1291161600 - 9 *
        // 3600 = 1291129200.
        ScopedEnv tz("TZ", "JST-9");
        // 2010-12-01 00:00 in Japan is 2010-11-30 15:00 UTC.
        EXPECT_EQ(sys.LocalTimeToFileTime(2010, 12, 1, 0, 0, 0), 1291129200);
    }
    {
        // Summer time runs from the last Sunday in March to the last Sunday in October, so one
        // zone must give two offsets depending on the date.
        ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_EQ(sys.LocalTimeToFileTime(2010, 12, 1, 0, 0, 0), 1291158000);  // winter, UTC+1
        EXPECT_EQ(sys.LocalTimeToFileTime(2010, 7, 1, 0, 0, 0), 1277935200);   // summer, UTC+2
    }
    {
        ScopedEnv tz("TZ", "UTC0");
        // Midnight UTC, the value from which the other December results differ by their offset
        // alone.
        EXPECT_EQ(sys.LocalTimeToFileTime(2010, 12, 1, 0, 0, 0), 1291161600);
    }
}

TEST(TempFolder, FromTmpdirElseTmpAlwaysWithTrailingSlash) {
    PosixMachine sys;
    {
        ScopedEnv tmp("TMPDIR", "/var/tmp");
        EXPECT_EQ(sys.TempFolder(), "/var/tmp/");
    }
    {
        // A slash that is already there must not be doubled.
        ScopedEnv tmp("TMPDIR", "/scratch/");
        EXPECT_EQ(sys.TempFolder(), "/scratch/");
    }
    {
        // An empty variable counts as unset; otherwise the result would be "/", the root.
        ScopedEnv tmp("TMPDIR", "");
        EXPECT_EQ(sys.TempFolder(), "/tmp/");
    }
    {
        ScopedEnv tmp("TMPDIR", nullptr);
        EXPECT_EQ(sys.TempFolder(), "/tmp/");
    }
}

TEST(QueryVersion, BothSizesReportACurrentMultiUserSystem) {
    PosixMachine sys;
    for (const int size : {156, 148}) {
        // Filled with wrong values first, so that a field which QueryVersion forgets to set shows
        // up. The service pack must be emptied, for example.
        VersionInfo info{9, 9, 9, "junk"};
        ASSERT_TRUE(sys.QueryVersion(size, info));
        EXPECT_EQ(info.platformId, 2u);
        EXPECT_EQ(info.majorVersion, 10u);
        EXPECT_EQ(info.minorVersion, 0u);
        EXPECT_EQ(info.servicePack, "");
    }
    VersionInfo info;
    // Any size other than the two above is refused, here 100.
    EXPECT_FALSE(sys.QueryVersion(100, info));
}

TEST(MachineServices, AnswerFromThisProcess) {
    PosixMachine sys;
    EXPECT_EQ(sys.IsAdministrator(), ::geteuid() == 0);
    const std::string exe = sys.ExecutablePath();
    // Tied to the name of the test program; renaming that target breaks this line.
    EXPECT_EQ(std::filesystem::path(exe).filename(), "kanafix_platform_tests");
    // Compares which file the two paths lead to, not their text, so the path may be spelled
    // differently.
    EXPECT_TRUE(std::filesystem::equivalent(exe, "/proc/self/exe"));
    const int64_t before = std::time(nullptr);
    // Taken between two readings of the clock, so the check holds even if the second changes in
    // between.
    const int64_t now = sys.CurrentTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::time(nullptr));
}

TEST(CatchInterrupt, AnInterruptSetsTheFlagInsteadOfEndingTheProcess) {
    PosixProcess sys;
    // Must come before the raise: until it has run, SIGINT would end the whole test program.
    sys.CatchInterrupt();
    EXPECT_FALSE(sys.InterruptRequested());
    ASSERT_EQ(std::raise(SIGINT), 0);
    // raise returns only after the handler has run, so the flag can be read without waiting.
    EXPECT_TRUE(sys.InterruptRequested());
}

#else

// The system's own time zone (not the runtime's TZ) decides: whatever zone
// this machine has, midnight local time lies within a day of midnight UTC,
// on a quarter hour, and the days stay 24 hours apart in winter.
TEST(LocalTimeToFileTime, ConvertsLocalTimeByTheSystemsZone) {
    SystemMachine sys;
    const FileTime december = sys.LocalTimeToFileTime(2010, 12, 1, 0, 0, 0);
    // Negative east of UTC: in Japan local midnight comes nine hours earlier, which gives -32400,
    // a multiple of 900.
    const FileTime offset = december - 1291161600;
    EXPECT_LE(offset, 14 * 3600);
    EXPECT_GE(offset, -14 * 3600);
    EXPECT_EQ(offset % 900, 0);
    EXPECT_EQ(sys.LocalTimeToFileTime(2010, 12, 2, 0, 0, 0) - december, 86400);
    EXPECT_EQ(sys.LocalTimeToFileTime(2010, 12, 1, 12, 34, 56) - december, 12 * 3600 + 34 * 60 + 56);
}

TEST(TempFolder, TheSystemsTemporaryFolderAlwaysWithTrailingSeparator) {
    SystemMachine sys;
    const std::string folder = sys.TempFolder();
    // Stops here on failure, because back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_TRUE(SystemFiles().FolderDevice(folder).has_value()) << folder;
    {
        ScopedEnv tmp("TMP", "C:\\kanafix-temp");
        // The folder is not created here, so the answer follows the variable and does not depend
        // on the folder being there.
        EXPECT_EQ(sys.TempFolder(), "C:\\kanafix-temp\\");
    }
    // With TMP restored, the first answer must come back: the folder is looked up on each call,
    // not remembered.
    EXPECT_EQ(sys.TempFolder(), folder);
}

TEST(QueryVersion, BothSizesReportAMultiUserSystem) {
    SystemMachine sys;
    for (const int size : {156, 148}) {
        VersionInfo info{9, 9, 9, "junk"};
        ASSERT_TRUE(sys.QueryVersion(size, info));
        EXPECT_EQ(info.platformId, 2u);
        EXPECT_GE(info.majorVersion, 5u);
        // Exact numbers are expected only under wine; on a real system they depend on the Windows
        // version the tests run on.
        if (testing::RunningUnderWine()) {
            EXPECT_EQ(info.majorVersion, 6u);
            EXPECT_EQ(info.minorVersion, 1u);
            EXPECT_EQ(info.servicePack, "Service Pack 1");
        }
    }
    VersionInfo info;
    EXPECT_FALSE(sys.QueryVersion(100, info));
}

TEST(MachineServices, AnswerFromThisProcess) {
    SystemMachine sys;
    if (testing::RunningUnderWine()) {
        EXPECT_TRUE(sys.IsAdministrator());  // wine's user is an administrator
    }
    const std::string exe = sys.ExecutablePath();
    EXPECT_EQ(testing::PathFromText(exe).filename(), "kanafix_platform_tests.exe");
    EXPECT_TRUE(std::filesystem::is_regular_file(testing::PathFromText(exe)));
    const int64_t before = std::time(nullptr);
    const int64_t now = sys.CurrentTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::time(nullptr));
}

#endif

TEST(NextRandom, IsTheRuntimesUnseededSequence) {
    SystemMachine sys;
    std::srand(1);  // the state of a program that never seeds
    const int first = std::rand();
    const int second = std::rand();
    // Starts the sequence again. The two calls below match only if NextRandom takes one rand()
    // value per call, unscaled, and does no seeding of its own.
    std::srand(1);
    EXPECT_EQ(sys.NextRandom(), first);
    EXPECT_EQ(sys.NextRandom(), second);
}

TEST(ClaimSingleInstance, OneClaimPerNameDifferentNamesApart) {
    SystemProcess sys;
    const std::string name = "platform-test-" + ProcessTag();
    EXPECT_TRUE(sys.ClaimSingleInstance(name));
    // A claim stays held after the call returns and is refused even to the object that made it.
    EXPECT_FALSE(sys.ClaimSingleInstance(name));
    EXPECT_TRUE(sys.ClaimSingleInstance(name + "-other"));
    // Names longer than a socket address holds stay distinct.
    const std::string longName(200, 'L');
    // The long names differ only in their last character, after more than 200 equal ones. Cutting
    // them to a fixed length would make "a" and "b" the same claim.
    EXPECT_TRUE(sys.ClaimSingleInstance(longName + name + "a"));
    EXPECT_FALSE(sys.ClaimSingleInstance(longName + name + "a"));
    EXPECT_TRUE(sys.ClaimSingleInstance(longName + name + "b"));
}

TEST(FakeMachine, ReplacesOnlyTheMachineServices) {
    testing::FakeMachine fake;
    fake.drives = std::vector<Drive>{{"/c/", DriveType::Fixed}};
    fake.executablePath = "/opt/Kanafix";
    fake.randomValues = {7, 254};
    fake.tempFolder = "/fake/tmp/";
    fake.now = 42;
    // From here to the end of the test Machine() returns the fake. The fake is declared first and
    // so is destroyed after this object has put the old services back.
    ScopedMachine scoped(fake);

    MachineServices& sys = Machine();
    EXPECT_EQ(&sys, &fake);
    ASSERT_TRUE(sys.ListDrives().has_value());
    EXPECT_EQ(sys.ListDrives()->at(0).root, "/c/");
    EXPECT_EQ(sys.ExecutablePath(), "/opt/Kanafix");
    EXPECT_EQ(sys.NextRandom(), 7);
    EXPECT_EQ(sys.NextRandom(), 254);
    // When the list runs out, the fake repeats its last value.
    EXPECT_EQ(sys.NextRandom(), 254);
    EXPECT_EQ(sys.TempFolder(), "/fake/tmp/");
    EXPECT_EQ(sys.CurrentTime(), 42);
    sys.RequestRestart();
    // The fake only counts the request; nothing is restarted.
    EXPECT_EQ(fake.restartRequests, 1);
    // Files stay real.
    EXPECT_TRUE(Files().FileExists(testing::TempDir().folder()));
}

// Each replacement holds for its scope only and gives back the one before.
TEST(ScopedReplacement, NestsAndRestoresThePreviousServices) {
    // Remembered by address, to check at the end that the very same object is back in place.
    MachineServices& system = Machine();
    testing::FakeMachine outer;
    testing::FakeMachine inner;
    {
        ScopedMachine first(outer);
        {
            ScopedMachine second(inner);
            EXPECT_EQ(&Machine(), &inner);
        }
        // Leaving the inner block gives back the outer fake, not the system's services.
        EXPECT_EQ(&Machine(), &outer);
    }
    EXPECT_EQ(&Machine(), &system);

    testing::FakeProcess process;
    {
        ScopedProcess scoped(process);
        EXPECT_EQ(&Process(), &process);
        std::unique_ptr<RunLock> lock;
        FileFailure failure;
        EXPECT_EQ(Process().ClaimRunLock(lock, failure), LockStatus::Claimed);
        // The fake must hand out a lock object along with Claimed, as callers may rely on holding
        // one.
        EXPECT_NE(lock, nullptr);
    }
    EXPECT_NE(&Process(), &process);
}

}  // namespace
}  // namespace kanafix::platform
