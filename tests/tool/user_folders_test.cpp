// `kanafix-tool revise` and `search` run as root over folders that another
// user owns: what that user changes between the search and the revision
// (at the confirmation prompt, a fixed moment) must neither stop root's run
// nor lead it to root's own files, and what the run reports must be what
// the search found. Also the new font's attributes and what a run leaves in
// a font's folder. Needs root and the user nobody (65534); POSIX only.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/revision_catalog.h"
#include "revise/engine_fixture.h"
#include "support/font_builder.h"
#include "support/samples_folder.h"
#include "support/temp_dir.h"
#include "tool/other_user.h"
#include "tool/report/passed_over.h"
#ifndef _WIN32
#include "tool/pseudo_terminal.h"
#endif
#include "tool/report/run_report.h"
#include "tool/text_format.h"
#include "tool/tool_runner.h"

namespace kanafix::testing {
namespace {

#ifndef _WIN32

namespace fs = std::filesystem;

// A search that reports to nobody.
struct NoReports : catalog::SearchObserver {
    int OnSearchEvent(const catalog::SearchEvent&) override { return 0; }
};

constexpr uid_t kUser = kOtherUser;

ProgramResult AsUser(const TempDir& scratch, const std::string& command) {
    return AsOtherUser(scratch, command);
}

// The names of the extended attributes of `path`, sorted.
std::vector<std::string> AttributeNames(const std::string& path) {
    char names[4096];
    const ssize_t size = ::listxattr(path.c_str(), names, sizeof names);
    std::vector<std::string> list;
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
        list.emplace_back(names + at);
    }
    std::sort(list.begin(), list.end());
    return list;
}

// A default ACL that gives the user every right on new files in `folder`
// (the binary form of system.posix_acl_default); false where the file
// system has no ACLs.
bool GiveDefaultAcl(const std::string& folder) {
    struct Entry {
        uint16_t tag, perm;
        uint32_t id;
    };
    constexpr uint32_t kNone = 0xFFFFFFFF;
    const uint32_t version = 2;
    const Entry entries[] = {{0x01, 7, kNone}, {0x02, 7, kUser}, {0x04, 5, kNone}, {0x10, 7, kNone}, {0x20, 5, kNone}};
    std::vector<uint8_t> value(sizeof version + sizeof entries);
    std::memcpy(value.data(), &version, sizeof version);
    std::memcpy(value.data() + sizeof version, entries, sizeof entries);
    return ::setxattr(folder.c_str(), "system.posix_acl_default", value.data(), value.size(), 0) == 0;
}

// Sets or clears the append-only flag of `folder`; false where the file
// system has none.
bool SetAppendOnly(const std::string& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return done;
}

class UserFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = OtherUserUnavailable(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        pair = StandardPair();
        fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        host = temp.MakeFolder("host");
        temp.Write("host/N-QRZabc.bin", pair.revision);
        fonts = temp.MakeFolder("fonts");
        rootFont = temp.Write("fonts/root/N-QRZabc.otf", pair.installed);
        // The user's own folder on the search path, with a font of theirs.
        home = temp.MakeFolder("fonts/home");
        userFont = temp.Write("fonts/home/sub/N-QRZabc.otf", pair.installed);
        for (const std::string& path : {home, home + "sub", userFont}) {
            ASSERT_EQ(::chown(path.c_str(), kUser, kUser), 0) << path;
        }
        // Root's own font outside the searched roots, in a root-only folder.
        secretFolder = temp.MakeFolder("secret");
        fs::permissions(secretFolder, fs::perms::owner_all);
        secretFont = temp.Write("secret/N-QRZabc.otf", pair.installed);
        fs::permissions(secretFont, fs::perms::owner_read | fs::perms::owner_write);
    }

    std::vector<std::string> ReviseArgs() const { return {"revise", "--host", host, fonts}; }

    FontPair pair;
    TempDir temp;
    TempDir output;
    std::string host, fonts, home, rootFont, userFont, secretFolder, secretFont;
};

// What the user does to their font at the prompt, and what the run says.
struct Change {
    const char* what;
    std::string command;  // run as the user, in their folder
    const char* reason;
};

TEST_F(UserFoldersTest, AUsersFontThatChangesAfterTheSearchIsSkippedAndRootsFontsAreRevised) {
    const std::string revisedCopy = temp.Write("revised-copy.otf", pair.expected);
    ::chmod(revisedCopy.c_str(), 0644);
    const std::vector<Change> changes = {
        {"the font becomes a link to root's font", "rm sub/N-QRZabc.otf && ln -s " + secretFont + " sub/N-QRZabc.otf",
         "it could not be opened after the search"},
        {"the font's folder becomes a link to root's folder", "mv sub old && ln -s " + secretFolder + " sub",
         "it or its folder was replaced after the search"},
        {"the font is replaced by an already revised one",
         "cp " + revisedCopy + " sub/new.otf && mv -f sub/new.otf sub/N-QRZabc.otf",
         "after the search it is no longer a font this revision applies to"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Back to the starting point: the user's folder and font, root's font unrevised.
        temp.Write("fonts/root/N-QRZabc.otf", pair.installed);
        const ProgramResult reset =
            AsUser(output, "cd " + home + " && rm -rf sub old && mkdir sub && cat " + rootFont + " > sub/N-QRZabc.otf");
        ASSERT_EQ(reset.exitCode, 0) << reset.err;

        // The swap is made while the tool waits for its confirmation: after
        // the search, before anything is changed.
        bool prompted = false;
        const TerminalAnswer answer{"[y/N] ",
                                    [&] {
                                        prompted = true;
                                        const ProgramResult swapped =
                                            AsUser(output, "cd " + home + " && " + change.command);
                                        EXPECT_EQ(swapped.exitCode, 0) << swapped.err;
                                    },
                                    "y"};
        const TerminalResult run = RunToolOnTerminal(ReviseArgs(), 200, {}, &answer);
        ASSERT_TRUE(prompted) << run.screen;
        EXPECT_EQ(run.exitCode, 21) << run.screen;
        EXPECT_TRUE(Contains(run.screen, "skipped '" + userFont + "': " + change.reason)) << run.screen;
        EXPECT_EQ(ReadFileBytes(rootFont), pair.expected) << "root's font is revised all the same";
        EXPECT_EQ(ReadFileBytes(secretFont), pair.installed) << "root's font outside the roots is untouched";
        struct stat st {};
        ASSERT_EQ(::stat(secretFont.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

// The sample font rebuilt (directory, checksums) after `change` to its tables.
Bytes RebuiltFont(const Bytes& font, const std::function<void(std::vector<Table>&)>& change) {
    FontSpec spec;
    for (const DirectoryEntry& entry : ReadDirectory(font)) {
        spec.tables.push_back({entry.tag, Bytes(font.begin() + entry.offset, font.begin() + entry.offset + entry.length)});
    }
    change(spec.tables);
    return BuildFont(spec);
}

Table& TableTagged(std::vector<Table>& tables, const std::string& tag) {
    return *std::find_if(tables.begin(), tables.end(), [&](const Table& table) { return table.tag == tag; });
}

// A copy of a user's font that passes the search but does not fit its
// revision file fails on its own: root's font after it (in a folder walked
// later) is revised, the run ends with 24, and the message says that the
// font does not fit, not that it could not be read.
TEST_F(UserFoldersTest, AUsersFontThatDoesNotFitItsRevisionFileFailsAloneAndRootsFontIsRevised) {
    const std::string name = "N-QRZTorivane-Regular.otf";
    const Bytes sample = ReadFileBytes(SamplesFolder() + "installed/" + name);
    const std::string signedHost = temp.MakeFolder("signed");
    for (const auto& entry : fs::directory_iterator(SamplesFolder() + "host")) {
        fs::copy_file(entry.path(), fs::path(signedHost) / entry.path().filename());
    }
    struct Variant {
        const char* what;
        Bytes font;
        const char* reason;
    };
    const std::vector<Variant> variants = {
        {"one table fewer",
         RebuiltFont(sample, [](std::vector<Table>& tables) {
             tables.erase(std::find_if(tables.begin(), tables.end(), [](const Table& t) { return t.tag == "VORG"; }));
         }),
         "its table count differs from the font's"},
        {"a cut 'CFF '",
         RebuiltFont(sample, [](std::vector<Table>& tables) {
             Bytes& cff = TableTagged(tables, "CFF ").bytes;
             cff.resize(cff.size() / 2);
         }),
         "a patch copies or writes outside its table"},
        {"no record 13",
         RebuiltFont(sample, [](std::vector<Table>& tables) {
             Bytes& names = TableTagged(tables, "name").bytes;
             for (size_t i = 0; i < GetU16(names, 2); ++i) {
                 if (GetU16(names, 6 + 12 * i + 6) == 13) {
                     SetU16(names, 6 + 12 * i + 6, 14);
                 }
             }
         }),
         "the font's name table lacks the record 13 (serial number) strings"},
        {"one changed byte of a carried table (the folder is signed)",
         [&] {
             Bytes font = sample;
             for (const DirectoryEntry& entry : ReadDirectory(font)) {
                 if (entry.tag == "GSUB") {
                     font.at(entry.offset + entry.length - 1) ^= 0x01;
                 }
             }
             return font;
         }(),
         "a table of the revised font is not the one the signed manifest pins (the installed copy does not fit)"},
    };
    const std::string userFolder = temp.MakeFolder("fonts/home/sample");
    ASSERT_EQ(::chown(userFolder.c_str(), kUser, kUser), 0);
    const std::string rootFolder = temp.MakeFolder("fonts/root/sample");
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.what);
        const std::string planted = temp.Write("fonts/home/sample/" + name, variant.font);
        ASSERT_EQ(::chown(planted.c_str(), kUser, kUser), 0);
        const std::string root = temp.Write("fonts/root/sample/" + name, sample);
        // The user's folder is walked first.
        const ToolResult run =
            RunTool(output, {"revise", "--yes", "--json", "--host", signedHost, home, temp.Join("fonts/root")});
        EXPECT_EQ(run.exitCode, 24) << run.err;
        EXPECT_TRUE(Contains(run.err, "The installed font (" + planted + ") does not fit its revision file: " +
                                          variant.reason + "."))
            << run.err;
        EXPECT_FALSE(Contains(run.err, "Reading the installed font")) << run.err;
        EXPECT_EQ(ReadFileBytes(planted), variant.font);
        EXPECT_NE(ReadFileBytes(root), sample) << "root's font after it is revised";
        EXPECT_TRUE(JsonHolds(output, run.out,
                              "[(f['status'], f['code'], f['reason']) for f in d['fonts'] if f['path'] == '" + planted +
                                  "'] == [('failed', 1, \"" + variant.reason + "\")] and "
                                  "[f['status'] for f in d['fonts'] if f['path'] == '" + root + "'] == ['revised'] and "
                                  "d['result']['failed'] == 1 and d['result']['revised'] == 1"))
            << run.out;
    }
}

// The report of the candidates passed over tells what the search found: a
// candidate swapped for a link to root's font afterwards is not read again.
TEST_F(UserFoldersTest, ThePassedOverReportTellsWhatTheSearchFound) {
    SampleFontOptions rootOnly;
    rootOnly.fontRevision = 0x00090000;
    temp.Write("secret/N-QRZabc.otf", SampleFont(rootOnly));
    const std::string revisedCopy = temp.Write("revised-copy.otf", pair.expected);
    ::chmod(revisedCopy.c_str(), 0644);
    AsUser(output, "cd " + home + " && cat " + revisedCopy + " > sub/N-QRZabc.otf");
    ASSERT_EQ(ReadFileBytes(userFont), pair.expected);

    catalog::RevisionCatalog& catalogue = catalog::RevisionCatalog::InstanceForHost(host);
    catalog::SearchOptions searchOptions;
    searchOptions.recordPassedOver = true;
    NoReports quiet;
    const catalog::SearchResult result =
        catalogue.SearchInstalledFonts({{home, platform::DriveType::Fixed}}, searchOptions, quiet);
    const ProgramResult swapped =
        AsUser(output, "cd " + home + " && rm sub/N-QRZabc.otf && ln -s " + secretFont + " sub/N-QRZabc.otf");
    ASSERT_EQ(swapped.exitCode, 0) << swapped.err;

    CapturedConsole captured;
    tool::UnattendedOptions options;
    tool::RunReport report(captured.console, options, "search");
    tool::ReportPassedOver(catalogue, result, captured.console, report);
    report.PrintPassedOver();
    catalog::RevisionCatalog::Release();
    const std::string told = captured.err.str();
    const uint32_t revisedRevision = GetU32(TableBytes(pair.expected, "head"), 4);
    EXPECT_EQ(told, "already revised: " + userFont + " (Torivane, fontRevision " +
                        tool::FixedDecimal(revisedRevision) + ")\n");
}

// A search does not move the access time of the candidates it reads, and
// the report of an already revised font does not read it again.
TEST_F(UserFoldersTest, TheSearchLeavesTheCandidatesAccessTimes) {
    temp.Write("fonts/root/N-QRZabc.otf", pair.expected);
    const timespec times[2] = {{1000000000, 0}, {1500000000, 0}};  // accessed before modified
    for (const std::string& font : {rootFont, userFont}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, font.c_str(), times, 0), 0);
    }
    const ToolResult run = RunTool(output, {"search", "--host", host, fonts});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, userFont + "\n");
    EXPECT_TRUE(Contains(run.err, "already revised: " + rootFont)) << run.err;
    for (const std::string& font : {rootFont, userFont}) {
        struct stat st {};
        ASSERT_EQ(::stat(font.c_str(), &st), 0);
        EXPECT_EQ(st.st_atim.tv_sec, 1000000000) << font;
    }
}

// A revised font has exactly the old font's extended attributes: what the
// folder's default ACL gives new files is taken away again.
TEST_F(UserFoldersTest, AFoldersDefaultAclIsNotAddedToARevisedFont) {
    const std::string folder = home + "sub";
    if (!GiveDefaultAcl(folder)) {
        GTEST_SKIP() << "no ACLs on this file system: " << std::strerror(errno);
    }
    ASSERT_EQ(AttributeNames(userFont), std::vector<std::string>{});
    ::chmod(userFont.c_str(), 0640);
    const ToolResult run = RunTool(output, {"revise", "--yes", "--host", host, folder});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(userFont), pair.expected);
    EXPECT_EQ(AttributeNames(userFont), std::vector<std::string>{});
    struct stat st {};
    ASSERT_EQ(::stat(userFont.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, kUser);
}

// What a killed install may leave in a font's folder (our sibling name with
// the owner-only mode it is made with, or with the fixed time) is removed
// by the next install there when it is root's own; other files, our pattern
// or not, stay, and so does a user's file of our pattern in a sticky,
// world-writable folder, whatever its mode and time.
TEST_F(UserFoldersTest, LeftoversOfAKilledInstallAreRemovedByTheNextOne) {
    const std::string folder = temp.Join("fonts/root") + "/";
    fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
    struct Planted {
        std::string name;
        mode_t mode;
        bool fixedTime;
        uid_t owner;
        bool removed;
    };
    const std::vector<Planted> planted = {
        {".kanafix-0123456789abcdef.tmp", 0600, false, 0, true},
        {".kanafix-fedcba9876543210.tmp", 0644, true, 0, true},
        {".kanafix-00000000000000aa.tmp", 0644, false, 0, false},
        {".kanafix-notours.tmp", 0600, false, 0, false},
        {"N-QRZabc.otf.tmp", 0600, false, 0, false},
        {".kanafix-00000000000000bb.tmp", 0600, false, kUser, false},
        {".kanafix-00000000000000cc.tmp", 0644, true, kUser, false},
    };
    for (const Planted& file : planted) {
        const std::string path = temp.Write("fonts/root/" + file.name, "partial");
        ASSERT_EQ(::chown(path.c_str(), file.owner, file.owner), 0) << file.name;
        ::chmod(path.c_str(), file.mode);
        if (file.fixedTime) {
            const timespec fixed{static_cast<time_t>(platform::Machine().LocalTimeToFileTime(2010, 12, 1, 0, 0, 0)), 0};
            const timespec times[2] = {fixed, fixed};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
    }
    const ToolResult run = RunTool(output, {"revise", "--yes", "--host", host, folder});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileBytes(rootFont), pair.expected);
    for (const Planted& file : planted) {
        EXPECT_EQ(fs::exists(folder + file.name), !file.removed) << file.name;
    }
}

// In a folder whose entries cannot be removed or replaced, nothing is
// linked that could never be taken away: the font stays as it was and the
// folder holds nothing new.
TEST_F(UserFoldersTest, AnAppendOnlyFolderGetsNoNewFile) {
    const std::string folder = temp.Join("fonts/root");
    if (!SetAppendOnly(folder, true)) {
        GTEST_SKIP() << "no append-only folders on this file system: " << std::strerror(errno);
    }
    const std::vector<std::string> before = NamesIn(folder);
    const ToolResult run = RunTool(output, {"revise", "--yes", "--host", host, folder});
    const std::vector<std::string> after = NamesIn(folder);
    SetAppendOnly(folder, false);
    EXPECT_EQ(run.exitCode, 24) << run.err;
    EXPECT_TRUE(Contains(run.err, "replace the font file (Operation not permitted)")) << run.err;
    EXPECT_EQ(after, before);
    EXPECT_EQ(ReadFileBytes(rootFont), pair.installed);
}

#endif  // !_WIN32

}  // namespace
}  // namespace kanafix::testing
