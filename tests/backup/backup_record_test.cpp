// The record kept beside the backups: what is written reads back the same,
// names with separators of the record's own format included, and any
// damage makes the whole record unreadable rather than a part of it.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "backup/backup_record.h"

namespace kanafix::testing {
namespace {

using backup::BackupEntry;
using backup::FormatBackupRecord;
using backup::ParseBackupRecord;

TEST(BackupRecord, ReadsBackWhatWasWritten) {
    BackupEntry plain;
    plain.copy = {"usr", "share", "fonts", "N-QRZabc.otf.kanafix-backup"};
    plain.installed = "/usr/share/fonts/N-QRZabc.otf";
    plain.folder = {0xFFFFFFFFFFFFFFFFull, 12345};
    plain.owner = 1000;
    plain.group = 4294967295u;
    plain.mode = 0644;
    BackupEntry awkward;
    awkward.copy = {"tab\there", "new\nline 100% ", "フォント.otf.kanafix-backup"};
    awkward.installed = "/tab\there/new\nline 100% /フォント.otf";
    awkward.folder = {1, 0};
    awkward.mode = 07777;
    const std::vector<BackupEntry> entries{plain, awkward};

    const std::string text = FormatBackupRecord(entries);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << "one line per copy after the first";
    EXPECT_EQ(ParseBackupRecord(text), entries);
    EXPECT_EQ(ParseBackupRecord(FormatBackupRecord({})), std::vector<BackupEntry>{});
}

TEST(BackupRecord, RefusesDamage) {
    const std::string first = "kanafix backup record 1\n";
    const std::string good = "a/b.kanafix-backup\t/b\t1\t2\t0\t0\t644\n";
    ASSERT_TRUE(ParseBackupRecord(first + good));
    for (const std::string& text : {
             std::string(),
             "kanafix backup record 2\n" + good,            // another format
             first + good.substr(0, good.size() - 1),       // cut short
             first + "a/b\t/b\t1\t2\t0\t0\n",               // a field missing
             first + "a/b\t/b\t1\t2\t0\t0\t644\textra\n",   // one too many
             first + "a/../b\t/b\t1\t2\t0\t0\t644\n",        // leaves its folder
             first + "a//b\t/b\t1\t2\t0\t0\t644\n",          // an empty name
             first + "/a\t/b\t1\t2\t0\t0\t644\n",
             first + "a/b\t\t1\t2\t0\t0\t644\n",             // no installed font
             first + "a%2Fb\t/b\t1\t2\t0\t0\t644\n",         // a separator hidden in a name
             first + "a/b%4\t/b\t1\t2\t0\t0\t644\n",         // an escape cut short
             first + "a/b%zz\t/b\t1\t2\t0\t0\t644\n",
             first + "a/b\t/b\t-1\t2\t0\t0\t644\n",          // numbers out of range
             first + "a/b\t/b\t1\t2\t4294967296\t0\t644\n",
             first + "a/b\t/b\t1\t2\t0\t0\t10000\n",
             first + "a/b\t/b\t1\t2\t0\t0\t648\n",
             first + "a/b\t/b\t1 \t2\t0\t0\t644\n",
             first + good + "\n",                           // an empty line
         }) {
        EXPECT_FALSE(ParseBackupRecord(text)) << text;
    }
}

// Run folders are named by their start to the nanosecond and sort as the
// runs started, a suffix of a name taken twice by its number; nothing else
// passes for a run folder.
TEST(BackupRuns, NamesSortAsTheRunsStarted) {
    EXPECT_EQ(backup::BackupRunName(0, 0), "kanafix-run-19700101T000000.000000000Z");
    EXPECT_EQ(backup::BackupRunName(1797582967, 123456789), "kanafix-run-20261218T083607.123456789Z");
    EXPECT_EQ(backup::BackupRunName(1797582967, 5, 3), "kanafix-run-20261218T083607.000000005Z-3");
    // Oldest first.
    const std::vector<std::string> ordered{
        "",  // kept in DIR itself by an earlier version
        backup::BackupRunName(1797582967, 5),
        backup::BackupRunName(1797582967, 5, 2),
        backup::BackupRunName(1797582967, 5, 10),
        backup::BackupRunName(1797582967, 6),
        backup::BackupRunName(1797582968, 0),
        backup::BackupRunName(4102444800, 0),  // the year 2100
    };
    for (size_t i = 0; i < ordered.size(); ++i) {
        EXPECT_TRUE(ordered[i].empty() || backup::IsBackupRunName(ordered[i])) << ordered[i];
        for (size_t j = 0; j < ordered.size(); ++j) {
            EXPECT_EQ(backup::RunKeptEarlier(ordered[i], ordered[j]), i < j) << ordered[i] << " " << ordered[j];
        }
    }
    for (const char* name : {"kanafix-run-", "kanafix-run-20261218T083607.123456789", "kanafix-run-20261218T083607Z",
                             "kanafix-run-20261218T083607.123456789Z-", "kanafix-run-20261218T083607.123456789Z-1",
                             "kanafix-run-20261218T083607.123456789Z-02", "kanafix-run-20261218T083607.123456789Zx",
                             "kanafix-run-2026121xT083607.123456789Z", "kanafix-backup.entries", "usr"}) {
        EXPECT_FALSE(backup::IsBackupRunName(name)) << name;
    }
}

// Of a font's copies the one kept first is its original, whatever order
// they are read in; each font once, by its path.
TEST(BackupRuns, TheOriginalIsTheEarliestCopyOfEachFont) {
    const std::string early = backup::BackupRunName(1797582967, 1);
    const std::string late = backup::BackupRunName(1797582967, 2);
    auto entry = [](const std::string& installed, const std::string& run) {
        BackupEntry made;
        made.installed = installed;
        made.run = run;
        made.copy = {"a.otf.kanafix-backup"};
        return made;
    };
    const std::vector<backup::KeptFont> fonts =
        backup::OriginalCopies({entry("/b.otf", late), entry("/a.otf", late), entry("/b.otf", early),
                                entry("/a.otf", ""), entry("/c.otf", late), entry("/a.otf", early)});
    ASSERT_EQ(fonts.size(), 3u);
    EXPECT_EQ(fonts[0].original, entry("/a.otf", ""));
    EXPECT_EQ(fonts[0].copies, 3u);
    EXPECT_EQ(fonts[1].original, entry("/b.otf", early));
    EXPECT_EQ(fonts[1].copies, 2u);
    EXPECT_EQ(fonts[2].original, entry("/c.otf", late));
    EXPECT_EQ(fonts[2].copies, 1u);
}

}  // namespace
}  // namespace kanafix::testing
