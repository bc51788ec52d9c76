// The record `revise --backup DIR` keeps in DIR beside its copies: for each
// kept copy, where it lies below DIR, the installed font it was made from,
// that font's folder (the file system and the folder's number on it), and
// the font's owner, group and mode. `restore` puts a copy back only through
// the folder recorded here and with the owner and mode recorded here, never
// by what it finds below DIR.
//
// The record is a text file, one line per copy with tab-separated fields
// after a first line naming the format:
//
//   kanafix backup record 1
//   usr/share/fonts/a.otf.kanafix-backup<TAB>/usr/share/fonts/a.otf<TAB>
//       DEVICE<TAB>INDEX<TAB>OWNER<TAB>GROUP<TAB>MODE (octal)
//
// Bytes below 0x20, 0x7F and '%' in the two paths are written as %XX.
//
// That one file was rewritten whole for every copy kept, so its cost grew
// with the square of the copies. Copies are now recorded one file each, in
// the folder kBackupEntriesName in DIR: a first line naming the format and
// the copy's line as above, written in one step (whole or not at all), under
// a name made from the copy's place, so a copy kept again replaces its own
// entry and keeping a copy costs the size of its entry alone. A record of
// the earlier form is still read (and never written again); an entry of the
// folder names the same copy wins over its line there.
//
// Each run keeps its copies in a folder of its own in DIR (kBackupRunPrefix),
// laid out as DIR itself was (the copies at their fonts' paths, the entries in
// the run folder's kBackupEntriesName), so a later run never replaces the
// copy of an earlier one: the first copy of a font, its original, stays.
// Copies that earlier versions kept in DIR itself, recorded in DIR's own
// entries and record, are older than any run's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kanafix::backup {

// The record's file name in DIR (no kept copy carries it: copies end with
// the backup suffix).
constexpr char kBackupRecordName[] = "kanafix-backup.record";

// A record of the earlier form larger than this is refused unread (it is
// never written again, so it cannot grow past it).
constexpr uint64_t kBackupRecordMaxSize = uint64_t{16} << 20;

// The folder in DIR that holds one entry file per kept copy, and the end of
// an entry file's name (64 hexadecimal digits before it).
constexpr char kBackupEntriesName[] = "kanafix-backup.entries";
constexpr char kBackupEntrySuffix[] = ".entry";
// An entry file larger than this is no entry of ours (paths are far shorter).
constexpr uint64_t kBackupEntryMaxSize = uint64_t{64} << 10;

// A run's folder in DIR: the prefix and the run's start in UTC to the
// nanosecond, "kanafix-run-20261218T083607.123456789Z", with "-2", "-3", ...
// after it when a folder of that name is there already; runs sort by name
// in the order they started (see RunKeptEarlier).
constexpr char kBackupRunPrefix[] = "kanafix-run-";

// The name of the folder of a run that started at `seconds` (since 1970,
// UTC) and `nanoseconds`; `attempt` 1 gives the name itself, 2 and on the
// suffixes.
std::string BackupRunName(int64_t seconds, uint32_t nanoseconds, unsigned attempt = 1);
bool IsBackupRunName(std::string_view name);
// True when the copies of run `a` were kept before those of run `b`; the
// empty name (copies kept in DIR itself) comes before every run.
bool RunKeptEarlier(std::string_view a, std::string_view b);

struct BackupEntry {
    // The run folder in DIR that holds the copy and its entry; empty for a
    // copy kept in DIR itself. Given by where the entry lies, not written in it.
    std::string run;
    std::vector<std::string> copy;  // folder names below DIR (or the run's folder), the copy's name last
    std::string installed;          // the installed font's path
    platform::FileIdentity folder;  // the installed font's folder when the copy was made
    uint32_t owner = 0;
    uint32_t group = 0;
    uint32_t mode = 0;  // with set-id and sticky bits (07777)

    friend bool operator==(const BackupEntry&, const BackupEntry&) = default;
};

std::string FormatBackupRecord(const std::vector<BackupEntry>& entries);

// The entries of a record's text; nullopt when the text is no record or
// any line is damaged (a wrong field count, a number out of range, a copy
// name that would leave its folder).
std::optional<std::vector<BackupEntry>> ParseBackupRecord(std::string_view text);

// The text of one entry file, and back: nullopt when the text is not one
// whole entry.
std::string FormatBackupEntry(const BackupEntry& entry);
std::optional<BackupEntry> ParseBackupEntry(std::string_view text);

// The name of the entry file of the copy `copy` (its names below DIR): the
// SHA-256 of its place in hexadecimal and the suffix; empty when the hash
// failed.
std::string BackupEntryFileName(const std::vector<std::string>& copy);

enum class RecordRead {
    Ok,
    Missing,     // DIR holds no record
    Untrusted,   // the record may be changed by others than this user
    Unreadable,  // it could not be opened or read (`failure` says why)
    Damaged,     // it is no record of this format
};

// Reads DIR's record through the held folder: the record of the earlier
// form, the entry files in DIR and those of every run folder, any of which
// may be missing (Missing when all are). An entry file that is not one whole
// entry is left out and named in `leftOut` (when given, a run's with the
// run's folder before it); the others are read. DIR's entries come first,
// then each run's, in the order the runs kept them.
RecordRead ReadBackupRecord(platform::OpenFolder& folder, std::vector<BackupEntry>& entries,
                            platform::FileFailure& failure, std::vector<std::string>* leftOut = nullptr);

// A font's original, the copy `restore` puts back: of the copies kept of
// one installed font, the first (one in DIR itself, else the earliest run's),
// with how many were kept of it in all.
struct KeptFont {
    BackupEntry original;
    size_t copies = 0;
};

// The original of each installed font that `entries` (as ReadBackupRecord
// gives them) name, in the order of the installed fonts' paths.
std::vector<KeptFont> OriginalCopies(const std::vector<BackupEntry>& entries);

}  // namespace kanafix::backup
