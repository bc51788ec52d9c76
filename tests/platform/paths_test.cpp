/*
 * Checks how paths are joined, trimmed and split into folder, name, stem and extension, by
 * comparing results with literal strings. Separator and root rules differ by system, so one
 * preprocessor branch holds the Windows expectations and the other the POSIX ones, while the last
 * test runs on both. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/paths.h"

namespace kanafix::platform {
namespace {

#ifdef _WIN32
TEST(PathsTest, WindowsPathsSplitAtEitherSlashAndAfterADriveColon) {
    EXPECT_EQ(JoinPath("C:\\", "fonts"), "C:\\fonts");
    EXPECT_EQ(JoinPath("C:\\fonts", "N-QRZa.otf"), "C:\\fonts\\N-QRZa.otf");
    // The separators on both sides of the joint collapse into one backslash, while the slash
    // already inside the folder stays as written.
    EXPECT_EQ(JoinPath("C:/fonts/", "/N-QRZa.otf"), "C:/fonts\\N-QRZa.otf");
    EXPECT_EQ(WithTrailingSeparator("C:"), "C:\\");
    EXPECT_EQ(FileNameOf("C:\\フォント/N-QRZa.otf"), "N-QRZa.otf");
    EXPECT_EQ(FolderOf("C:\\フォント/N-QRZa.otf"), "C:\\フォント/");
    EXPECT_EQ(FileNameOf("C:N-QRZa.otf"), "N-QRZa.otf");
    // No separator is added after the colon: "C:\" would name the drive's root instead of its
    // current folder.
    EXPECT_EQ(FolderOf("C:N-QRZa.otf"), "C:");
    EXPECT_EQ(FolderOf("C:\\"), "C:\\");
    EXPECT_EQ(FileNameOf("\\\\server\\share\\a.bin"), "a.bin");
}

// A root keeps its own separator: "C:" without it is drive C's current
// folder, not its root.
TEST(PathsTest, WindowsRootsAreKeptWhole) {
    struct Case {
        const char* path;
        size_t root;
        const char* trimmed;
    };
    // The root counts its closing separator when there is one, so "\\server\share\" gives
    // 2+6+1+5+1 = 15 and the same share without it 14. Trimming stops at that length: "C:\\" with
    // two backslashes loses only the second.
    const Case cases[] = {
        {"C:\\", 3, "C:\\"},
        {"C:\\\\", 3, "C:\\"},
        {"c:/", 3, "c:/"},
        {"C:\\KanafixBackup\\", 3, "C:\\KanafixBackup"},
        {"C:", 2, "C:"},
        {"C:backup", 2, "C:backup"},
        {"\\", 1, "\\"},
        {"\\backup\\", 1, "\\backup"},
        {"\\\\?\\C:\\", 7, "\\\\?\\C:\\"},
        {"\\\\?\\C:\\X\\", 7, "\\\\?\\C:\\X"},
        {"\\\\server\\share\\", 15, "\\\\server\\share\\"},
        {"\\\\server\\share\\X\\", 15, "\\\\server\\share\\X"},
        {"\\\\server\\share", 14, "\\\\server\\share"},
        {"\\\\?\\UNC\\server\\share\\X", 21, "\\\\?\\UNC\\server\\share\\X"},
        {"backup\\", 0, "backup"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RootLength(c.path), c.root) << c.path;
        EXPECT_EQ(WithoutTrailingSeparators(c.path), c.trimmed) << c.path;
    }
    // The folder a missing backup folder is made in is the drive's root.
    EXPECT_EQ(WithoutTrailingSeparators(FolderOf("C:\\KanafixBackup")), "C:\\");
    EXPECT_EQ(WithoutTrailingSeparators(FolderOf("\\\\server\\share\\X")), "\\\\server\\share\\");
}
#else
TEST(PathsTest, PosixRootsAreKeptWhole) {
    EXPECT_EQ(RootLength("/"), 1u);
    EXPECT_EQ(RootLength("/backup"), 1u);
    EXPECT_EQ(RootLength("backup"), 0u);
    // A drive letter has no meaning here, so this is a relative name with no root.
    EXPECT_EQ(RootLength("C:\\"), 0u);
    EXPECT_EQ(WithoutTrailingSeparators("//"), "/");
    EXPECT_EQ(WithoutTrailingSeparators("/backup//"), "/backup");
    EXPECT_EQ(WithoutTrailingSeparators("backup/"), "backup");
}

TEST(PathsTest, PosixPathsSplitAtSlashOnly) {
    EXPECT_EQ(JoinPath("/", "fonts"), "/fonts");
    EXPECT_EQ(JoinPath("/fonts", "N-QRZa.otf"), "/fonts/N-QRZa.otf");
    // Only the run of slashes at the joint is reduced to one; the slash inside the second part
    // stays.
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
    // A leading dot starts a name, not an extension, and only the last dot splits "a.b.otf".
    const Case cases[] = {
        {"N-QRZa.otf", "N-QRZa.otf", "", ".otf", "N-QRZa"},
        {"a.b.otf", "a.b.otf", "", ".otf", "a.b"},
        {".hidden", ".hidden", "", "", ".hidden"},
        {"noextension", "noextension", "", "", "noextension"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The dot in folder "x.y" must not count: for "noextension", a search running past the
        // last separator would wrongly find an extension. The empty name makes a path ending in a
        // separator.
        const std::string inFolder = "fonts" + sep + "x.y" + sep + c.path;
        EXPECT_EQ(FileNameOf(c.path), c.fileName);
        EXPECT_EQ(FolderOf(c.path), c.folder);
        EXPECT_EQ(ExtensionOf(inFolder), c.extension);
        EXPECT_EQ(StemOf(inFolder), c.stem);
        EXPECT_EQ(FileNameOf(inFolder), c.fileName);
        EXPECT_EQ(FolderOf(inFolder), "fonts" + sep + "x.y" + sep);
    }
    // An empty path stays empty, since a lone separator would turn a relative path into a root.
    EXPECT_EQ(WithTrailingSeparator(""), "");
    EXPECT_EQ(JoinPath("", "a"), "a");
    EXPECT_EQ(JoinPath("fonts" + sep, "a"), "fonts" + sep + "a");
}

}  // namespace
}  // namespace kanafix::platform
