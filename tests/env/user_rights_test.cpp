/*
 * Checks how the Windows version and the user's rights together decide whether the program may go
 * on, and that a restart request reaches the system. Each test sets up a fake machine and installs
 * it through a ScopedMachine before calling the functions of env, which then get their answers
 * from the fake. The version code comes first, because it settles whether the rights matter.
 */
#include <gtest/gtest.h>

#include "env/environment.h"
#include "support/fake_platform.h"

namespace kanafix::env {
namespace {

// When queryAnswers is false the version stays empty, since no query delivers it.
struct RightsCase {
    const char* system;
    platform::VersionInfo version;
    bool queryAnswers;
    int expectedCode;
    bool needsAdministrator;
};

// One system for every code: below 4 no test is made, 4 to 7 and the
// failures 1000 to 1002 all need administrator rights.
const RightsCase kCases[] = {
    {"Windows 98", {1, 4, 10, ""}, true, 1, false},
    {"Windows 98 SE", {1, 4, 10, " A"}, true, 2, false},
    {"Windows Me", {1, 4, 90, ""}, true, 3, false},
    {"Windows NT 4 SP6", {2, 4, 0, "Service Pack 6"}, true, 4, true},
    {"Windows 2000", {2, 5, 0, ""}, true, 5, true},
    {"Windows XP", {2, 5, 1, ""}, true, 6, true},
    {"Windows Vista and later", {2, 6, 1, ""}, true, 7, true},
    {"query failed", {}, false, 1000, true},
    {"too old", {2, 4, 0, ""}, true, 1001, true},
    {"not recognised", {2, 5, 2, ""}, true, 1002, true},
};

TEST(CheckUserRights, DecidesByVersionCodeAndRights) {
    for (const RightsCase& test : kCases) {
        for (const bool administrator : {false, true}) {
            SCOPED_TRACE(std::string(test.system) + (administrator ? " as administrator" : " as user"));
            testing::FakeMachine fake;
            fake.version = test.version;
            fake.extendedQueryAnswers = test.queryAnswers;
            // Both queries have to fail together: the smaller one is tried when the extended one
            // gives no answer, and would otherwise still identify the system.
            fake.basicQueryAnswers = test.queryAnswers;
            fake.administrator = administrator;
            platform::ScopedMachine scoped(fake);

            ASSERT_EQ(IdentifyWindowsVersion(nullptr), test.expectedCode);
            // Reads as (not needed, or administrator). Windows 98 gives 1 for either user, Windows
            // XP gives 0 for a plain user and 1 for an administrator.
            const int expected = !test.needsAdministrator || administrator ? 1 : 0;
            EXPECT_EQ(CheckUserRights(), expected);
            EXPECT_EQ(IsAdministrator(), administrator ? 1 : 0);
        }
    }
}

// A platform that records whether the rights test was asked at all.
class CountingRightsPlatform : public testing::FakeMachine {
public:
    int rightsQueries = 0;
    bool IsAdministrator() override {
        ++rightsQueries;
        return FakeMachine::IsAdministrator();
    }
};

TEST(CheckUserRights, SystemsWithoutUserRightsAreNotTested) {
    CountingRightsPlatform fake;
    fake.version = {1, 4, 90, ""};
    platform::ScopedMachine scoped(fake);
    EXPECT_EQ(CheckUserRights(), 1);
    EXPECT_EQ(fake.rightsQueries, 0);

    // Code 6 needs the rights, so the count goes from 0 to exactly 1.
    fake.version = {2, 5, 1, ""};
    EXPECT_EQ(CheckUserRights(), 0);
    EXPECT_EQ(fake.rightsQueries, 1);
}

TEST(RestartWindows, AsksTheRestartServiceAndReturnsOne) {
    testing::FakeMachine fake;
    platform::ScopedMachine scoped(fake);
    EXPECT_EQ(RestartWindows(), 1);
    EXPECT_EQ(fake.restartRequests, 1);
    // A second request must get through as well, not be swallowed as already made.
    EXPECT_EQ(RestartWindows(), 1);
    EXPECT_EQ(fake.restartRequests, 2);
}

}  // namespace
}  // namespace kanafix::env
