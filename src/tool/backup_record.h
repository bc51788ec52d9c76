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
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kanafix::tool {

// The record's file name in DIR (no kept copy carries it: copies end with
// the backup suffix).
constexpr char kBackupRecordName[] = "kanafix-backup.record";

// A record larger than this is refused unread.
constexpr uint64_t kBackupRecordMaxSize = uint64_t{16} << 20;

struct BackupEntry {
    std::vector<std::string> copy;  // folder names below DIR, the copy's name last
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

enum class RecordRead {
    Ok,
    Missing,     // DIR holds no record
    Untrusted,   // the record may be changed by others than this user
    Unreadable,  // it could not be opened or read (`failure` says why)
    Damaged,     // it is no record of this format
};

// Reads DIR's record through the held folder.
RecordRead ReadBackupRecord(platform::OpenFolder& folder, std::vector<BackupEntry>& entries,
                            platform::FileFailure& failure);

}  // namespace kanafix::tool
