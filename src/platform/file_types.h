// The values the file services take and give: statuses, identities, folder
// entries, owners and times, and where a step failed.
#pragma once

#include <cstdint>
#include <string>

#include "texts/file_steps.h"
#include "texts/fill.h"

namespace kanafix::platform {

// Result of a file service. Callers map these to their own statuses.
enum class FileStatus {
    Ok,
    OpenFailed,    // missing, no access, not a regular file, a symbolic link where none may be
    Exists,        // an exclusive create found a file (or link) of that name
    ReadFailed,    // opened, but the read came up short or failed
    WriteFailed,   // opened, but a write, flush or close failed (full disk, ...)
    TooLarge,      // larger than the caller's limit
    // The new file is finished and verified, but the old one is held open:
    // the system puts the new file in its place when the machine restarts.
    ReplacedAtRestart,
};

// Which file a path named when it was looked at: the file system (volume)
// and the file's number on it. A later step compares it to make sure it
// reached the same file or folder and not one swapped in since.
struct FileIdentity {
    uint64_t device = 0;  // file system (POSIX st_dev; Windows volume serial number)
    uint64_t index = 0;   // file on it (POSIX st_ino; Windows file index)

    bool Known() const { return device != 0 || index != 0; }
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

enum class EntryType { File, Folder, Link, Other };

struct FolderEntry {
    std::string name;       // no folder part; "." and ".." are included as listed
    EntryType type = EntryType::Other;
    uint64_t device = 0;    // only for EntryType::Folder: the file system it lies on (0: not known)
    uint64_t inode = 0;     // only for EntryType::Folder: the folder itself on that file system
};

// Seconds since 1970-01-01 00:00:00 UTC, as a file time to set on a file.
using FileTime = int64_t;

// Who owns a file or folder, who may change it, and its times. Owner, group
// and mode are the POSIX numbers (mode with its set-id and sticky bits,
// 07777); on Windows, which keeps rights in access lists, they are 0. Each
// time is its whole seconds and the nanoseconds after them (0 to 999999999;
// Windows keeps steps of 100), so that a time read from one file is given to
// another exactly.
struct FileAttributes {
    uint32_t owner = 0;
    uint32_t group = 0;
    uint32_t mode = 0;
    FileTime access = 0;
    FileTime modification = 0;
    uint32_t accessNanoseconds = 0;
    uint32_t modificationNanoseconds = 0;
};

// The steps of the file services and the portable kinds of error, by id;
// texts words them in each language.
using FileStep = texts::FileStep;
using FileError = texts::FileError;
using FileReason = texts::FileReason;

// Where a file service failed: the step under way, the system's own reason
// (or the service's own, for a failure the system did not report) and the
// kind of error, for messages that say more than "failed" and for decisions
// that must not read a system's own error codes.
struct FileFailure {
    FileStep step = FileStep::None;     // what was being done
    std::string reason;                 // the system's text for the error (may be empty)
    FileError error = FileError::None;  // the kind of error the system reported (None: none reported)
    // A reason the service or the engine gives itself, by id, and the path
    // it names (for its "%s"); it takes the place of `reason` in messages.
    FileReason ownReason = FileReason::None;
    std::string ownReasonPath = {};

    bool Failed() const { return step != FileStep::None; }
    // Why it failed in `language`: the own reason worded, or else the
    // system's text.
    std::string ReasonIn(texts::Language language) const {
        return ownReason != FileReason::None ? texts::FillText(texts::FileReasonText(ownReason, language), ownReasonPath)
                                             : reason;
    }
};

// Test hook: called with each step of a file service that changes files,
// just before the step; answering false makes the step fail (as an I/O
// error would), reported as that step. Null (the default) lets every step
// run.
using FileStepHook = bool (*)(FileStep step);
void SetFileStepHook(FileStepHook hook);
// True when the step may run.
bool RunFileStepHook(FileStep step);

}  // namespace kanafix::platform
