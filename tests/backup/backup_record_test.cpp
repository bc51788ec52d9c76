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

}  // namespace
}  // namespace kanafix::testing
