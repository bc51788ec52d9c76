// Which host folder a program reads when no folder is given: the installed
// copy's own, or the one beside the executable.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "catalog/host_folder.h"
#include "platform/paths.h"
#include "support/fake_platform.h"

namespace kanafix::testing {
namespace {

using catalog::HostFolderFor;
using catalog::InstalledLayout;

// A path written with '/' in this system's separators.
std::string Native(std::string path) {
    std::replace(path.begin(), path.end(), '/', platform::kPathSeparator);
    return path;
}

TEST(HostFolderTest, OnlyAProgramInTheInstalledFolderReadsTheInstalledHostFolder) {
    const InstalledLayout layout{Native("/usr/lib/kanafix"), Native("/var/lib/kanafix/host")};
    struct Case {
        const char* executable;
        const char* expected;
    };
    const Case cases[] = {
        {"/usr/lib/kanafix/kanafix-tool", "/var/lib/kanafix/host/"},
        {"/usr/lib/kanafix/Kanafix", "/var/lib/kanafix/host/"},
        // A build, an unpacked copy, a staging root, a folder that only
        // starts like the installed one, and one below it: beside the program.
        {"/home/ann/kanafix/build/src/tool/kanafix-tool", "/home/ann/kanafix/build/src/tool/host/"},
        {"/opt/Kanafix/Kanafix", "/opt/Kanafix/host/"},
        {"/tmp/root/usr/lib/kanafix/kanafix-tool", "/tmp/root/usr/lib/kanafix/host/"},
        {"/usr/lib/kanafix-old/kanafix-tool", "/usr/lib/kanafix-old/host/"},
        {"/usr/lib/kanafix/old/kanafix-tool", "/usr/lib/kanafix/old/host/"},
        // The executable's path unknown: no folder at all.
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostFolderFor(Native(c.executable), layout), Native(c.expected)) << c.executable;
    }

    // A layout given with a trailing separator matches the same way.
    const InstalledLayout withSeparators{Native("/usr/lib/kanafix/"), Native("/var/lib/kanafix/host/")};
    EXPECT_EQ(HostFolderFor(Native("/usr/lib/kanafix/kanafix-tool"), withSeparators), Native("/var/lib/kanafix/host/"));

    // A build without an installed layout (Windows) always reads beside the
    // program, wherever it lies.
    EXPECT_EQ(HostFolderFor(Native("/usr/lib/kanafix/kanafix-tool"), InstalledLayout{}),
              Native("/usr/lib/kanafix/host/"));
}

TEST(HostFolderTest, TheRunningProgramUsesTheLayoutTheBuildWasConfiguredWith) {
    const InstalledLayout& layout = catalog::ConfiguredInstalledLayout();
    FakeMachine fake;
    ScopedFake scoped(fake);
#ifdef _WIN32
    EXPECT_TRUE(layout.programFolder.empty() && layout.hostFolder.empty());
    fake.executablePath = "C:\\Program Files\\Kanafix\\Kanafix.exe";
    EXPECT_EQ(catalog::DefaultHostFolder(), "C:\\Program Files\\Kanafix\\host\\");
#else
    // The installed programs' folders reach the library from the build.
    ASSERT_FALSE(layout.programFolder.empty());
    ASSERT_FALSE(layout.hostFolder.empty());
    fake.executablePath = platform::JoinPath(layout.programFolder, "kanafix-tool");
    EXPECT_EQ(catalog::DefaultHostFolder(), platform::WithTrailingSeparator(layout.hostFolder));
    fake.executablePath = "/srv/build/src/app/Kanafix";
    EXPECT_EQ(catalog::DefaultHostFolder(), "/srv/build/src/app/host/");
#endif
}

}  // namespace
}  // namespace kanafix::testing
