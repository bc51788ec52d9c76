/*
 * Checks how a platform number, a version and a service pack text are turned into a code and a
 * name. One table of rows drives two tests: the first passes each row straight to
 * IdentifyVersionFrom, the second lets a fake machine report it and goes through
 * IdentifyWindowsVersion, so both ways must agree. The name is written into a marked buffer, which
 * shows whether the rest is zero-filled and the end respected. The last test installs no fake and
 * asks the system it runs on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "env/environment.h"
#include "support/fake_platform.h"

namespace kanafix::env {
namespace {

// Name and code are held apart because a system can be recognised and still be too old: NT 4 with
// Service Pack 5 keeps the name "Windows NT 4" but gets 1001.
struct VersionRow {
    uint32_t platformId;
    uint32_t major;
    uint32_t minor;
    std::string servicePack;
    std::string name;
    int code;
};

// Every row of the version table, with the boundaries of each range.
const std::vector<VersionRow> kRows = {
    {0, 3, 10, "", "Windows 31", 1001},
    {0, 4, 0, " C", "Windows 31", 1001},
    {1, 4, 0, " C", "Windows 95 OSR2", 1001},
    {1, 4, 0, " B", "Windows 95", 1001},
    {1, 4, 0, " c", "Windows 95", 1001},  // only a capital C
    {1, 4, 0, "C", "Windows 95", 1001},   // the letter must be the second character
    {1, 4, 0, "", "Windows 95", 1001},
    {1, 4, 10, " A", "Windows 98 SE", 2},
    {1, 4, 10, " A ", "Windows 98 SE", 2},
    {1, 4, 10, " B", "Windows 98", 1},
    {1, 4, 10, "A", "Windows 98", 1},
    {1, 4, 10, "", "Windows 98", 1},
    {1, 4, 90, "", "Windows Me", 3},
    {1, 4, 90, " A", "Windows Me", 3},
    {1, 4, 1, "", "NOSUPPORTVERSION", 1002},
    {1, 4, 0xFFFFFFFFu, "", "NOSUPPORTVERSION", 1002},
    {1, 3, 10, " A", "NOSUPPORTVERSION", 1002},
    {1, 5, 0, "", "NOSUPPORTVERSION", 1002},
    {2, 0, 0, "", "Windows NT 3.5", 1001},
    {2, 3, 51, "Service Pack 5", "Windows NT 3.5", 1001},
    {2, 4, 0, "Service Pack 6", "Windows NT 4", 4},
    {2, 4, 0, "SERVICE PACK 6", "Windows NT 4", 4},
    {2, 4, 0, "service pack 6", "Windows NT 4", 4},
    {2, 4, 7, "Service Pack 6", "Windows NT 4", 4},  // any minor version
    {2, 4, 0, "Service Pack 5", "Windows NT 4", 1001},
    {2, 4, 0, "Service Pack 6a", "Windows NT 4", 1001},  // whole text, not a prefix
    {2, 4, 0, " Service Pack 6", "Windows NT 4", 1001},
    {2, 4, 0, "", "Windows NT 4", 1001},
    {2, 5, 0, "Service Pack 4", "Windows 2000", 5},
    {2, 5, 1, "", "Windows XP", 6},
    {2, 5, 2, "", "NOSUPPORTVERSION", 1002},
    {2, 5, 0xFFFFFFFFu, "", "NOSUPPORTVERSION", 1002},
    {2, 6, 0, "", "Windows Vista", 7},
    {2, 6, 1, "Service Pack 1", "Windows Vista", 7},
    {2, 10, 0, "", "Windows Vista", 7},
    {2, 0xFFFFFFFFu, 0xFFFFFFFFu, "", "Windows Vista", 7},
    {3, 10, 0, "", "NOSUPPORTVERSION", 1002},
    {0xFFFFFFFFu, 6, 0, "", "NOSUPPORTVERSION", 1002},
};

// Goes into the trace of each row, so that a failure inside the shared loops tells which row
// caused it.
std::string Describe(const VersionRow& row) {
    return "platform " + std::to_string(row.platformId) + " version " + std::to_string(row.major) + "." +
           std::to_string(row.minor) + " service pack \"" + row.servicePack + "\"";
}

// The buffer is filled with a marker first so the zero-filling is seen.
std::vector<char> MarkedBuffer() {
    // The eight bytes beyond the name's size stay '#' unless a write runs over the end.
    return std::vector<char>(kVersionNameSize + 8, '#');
}

void ExpectName(const std::vector<char>& buffer, const std::string& name) {
    EXPECT_EQ(std::string(buffer.data()), name);
    // Starts at the terminating zero: for "Windows Me", ten characters long, bytes 10 up to the
    // last one of the name buffer must be zero.
    for (std::size_t i = name.size(); i < kVersionNameSize; ++i) {
        ASSERT_EQ(buffer[i], '\0') << "byte " << i << " not zero-filled";
    }
    EXPECT_EQ(buffer[kVersionNameSize], '#') << "written past the name buffer";
}

TEST(IdentifyVersionFrom, EveryRowOfTheTable) {
    for (const VersionRow& row : kRows) {
        SCOPED_TRACE(Describe(row));
        std::vector<char> buffer = MarkedBuffer();
        const platform::VersionInfo info{row.platformId, row.major, row.minor, row.servicePack};
        EXPECT_EQ(IdentifyVersionFrom(info, buffer.data()), row.code);
        ExpectName(buffer, row.name);
        // A null buffer asks for the code alone and must not change it.
        EXPECT_EQ(IdentifyVersionFrom(info, nullptr), row.code);
    }
}

TEST(IdentifyVersionFrom, ServicePackEndsAtItsFirstZeroByte) {
    // The length is given because a plain C string would stop at the zero: 14 bytes of text, the
    // zero and 4 bytes of junk make 19. Comparing all 19 would miss the service pack and give
    // 1001.
    const platform::VersionInfo info{2, 4, 0, std::string("Service Pack 6\0junk", 19)};
    EXPECT_EQ(IdentifyVersionFrom(info, nullptr), kWindowsNt4ServicePack6);
}

TEST(IdentifyWindowsVersion, EitherQuerySizeGivesTheSameRow) {
    for (const VersionRow& row : kRows) {
        SCOPED_TRACE(Describe(row));
        for (const bool extendedAnswers : {true, false}) {
            // Made anew for each run, so that versionQueries holds the queries of this one call.
            testing::FakeMachine fake;
            fake.extendedQueryAnswers = extendedAnswers;
            fake.basicQueryAnswers = true;
            fake.version = {row.platformId, row.major, row.minor, row.servicePack};
            platform::ScopedMachine scoped(fake);

            std::vector<char> buffer = MarkedBuffer();
            EXPECT_EQ(IdentifyWindowsVersion(buffer.data()), row.code);
            ExpectName(buffer, row.name);
            // The larger size is asked first, and 148 follows only when 156 got no answer.
            const std::vector<int> expectedQueries =
                extendedAnswers ? std::vector<int>{156} : std::vector<int>{156, 148};
            EXPECT_EQ(fake.versionQueries, expectedQueries);
        }
    }
}

TEST(IdentifyWindowsVersion, BothQueriesFailingGives1000AndAnEmptyName) {
    testing::FakeMachine fake;
    fake.extendedQueryAnswers = false;
    fake.basicQueryAnswers = false;
    platform::ScopedMachine scoped(fake);

    std::vector<char> buffer = MarkedBuffer();
    EXPECT_EQ(IdentifyWindowsVersion(buffer.data()), kVersionQueryFailed);
    // An empty name means that every byte of the name buffer is zero, so a caller finds no
    // leftover text after a failure.
    ExpectName(buffer, "");
    EXPECT_EQ(fake.versionQueries, (std::vector<int>{156, 148}));
}

TEST(IdentifyWindowsVersion, ThisSystemIdentifiesAsCurrentMultiUserVersion) {
    char name[kVersionNameSize];
    // No fake is installed here, so the answer comes from the platform's own machine.
    EXPECT_EQ(IdentifyWindowsVersion(name), kWindowsVistaOrLater);
    EXPECT_STREQ(name, "Windows Vista");
}

}  // namespace
}  // namespace kanafix::env
