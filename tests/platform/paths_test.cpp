#include <gtest/gtest.h>

#include "platform/paths.h"

namespace kanafix::platform {
namespace {

#ifdef _WIN32
TEST(PathsTest, WindowsPathsSplitAtEitherSlashAndAfterADriveColon) {
    EXPECT_EQ(JoinPath("C:\\", "fonts"), "C:\\fonts");
    EXPECT_EQ(JoinPath("C:\\fonts", "N-QRZa.otf"), "C:\\fonts\\N-QRZa.otf");
    EXPECT_EQ(JoinPath("C:/fonts/", "/N-QRZa.otf"), "C:/fonts\\N-QRZa.otf");
    EXPECT_EQ(WithTrailingSeparator("C:"), "C:\\");
    EXPECT_EQ(FileNameOf("C:\\フォント/N-QRZa.otf"), "N-QRZa.otf");
    EXPECT_EQ(FolderOf("C:\\フォント/N-QRZa.otf"), "C:\\フォント/");
    EXPECT_EQ(FileNameOf("C:N-QRZa.otf"), "N-QRZa.otf");
    EXPECT_EQ(FolderOf("C:N-QRZa.otf"), "C:");
    EXPECT_EQ(FolderOf("C:\\"), "C:\\");
    EXPECT_EQ(FileNameOf("\\\\server\\share\\a.bin"), "a.bin");
}
#else
TEST(PathsTest, PosixPathsSplitAtSlashOnly) {
    EXPECT_EQ(JoinPath("/", "fonts"), "/fonts");
    EXPECT_EQ(JoinPath("/fonts", "N-QRZa.otf"), "/fonts/N-QRZa.otf");
    EXPECT_EQ(JoinPath("/backup//", "/fonts/a.otf"), "/backup/fonts/a.otf");
    EXPECT_EQ(WithTrailingSeparator("/fonts"), "/fonts/");
    // A backslash is an ordinary character of a name here.
    EXPECT_EQ(FileNameOf("/fonts/a\\N-QRZa.otf"), "a\\N-QRZa.otf");
    EXPECT_EQ(FolderOf("/fonts/a\\N-QRZa.otf"), "/fonts/");
    EXPECT_EQ(FolderOf("C:N-QRZa.otf"), "");
}
#endif

TEST(PathsTest, SplitsThatDoNotDependOnTheSystem) {
    struct Case {
        const char* path;
        const char* fileName;
        const char* folder;
        const char* extension;
        const char* stem;
    };
    const std::string sep(1, kPathSeparator);
    const Case cases[] = {
        {"N-QRZa.otf", "N-QRZa.otf", "", ".otf", "N-QRZa"},
        {"a.b.otf", "a.b.otf", "", ".otf", "a.b"},
        {".hidden", ".hidden", "", "", ".hidden"},
        {"noextension", "noextension", "", "", "noextension"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string inFolder = "fonts" + sep + "x.y" + sep + c.path;
        EXPECT_EQ(FileNameOf(c.path), c.fileName);
        EXPECT_EQ(FolderOf(c.path), c.folder);
        EXPECT_EQ(ExtensionOf(inFolder), c.extension);
        EXPECT_EQ(StemOf(inFolder), c.stem);
        EXPECT_EQ(FileNameOf(inFolder), c.fileName);
        EXPECT_EQ(FolderOf(inFolder), "fonts" + sep + "x.y" + sep);
    }
    EXPECT_EQ(WithTrailingSeparator(""), "");
    EXPECT_EQ(JoinPath("", "a"), "a");
    EXPECT_EQ(JoinPath("fonts" + sep, "a"), "fonts" + sep + "a");
}

}  // namespace
}  // namespace kanafix::platform
