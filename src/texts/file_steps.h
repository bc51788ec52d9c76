// The file steps the platform layer names when one fails ("open the font
// file"), the portable kinds of error it reports, and the reasons it words
// itself, in Japanese and English. The platform reports a step, an error and
// a reason of its own by id; a front end words them in its language.
#pragma once

#include <cstdint>

#include "texts/language.h"

namespace kanafix::texts {

// What a file service was doing when it failed. The same ids name the steps
// to the platform's test hook, just before each step that changes files.
enum class FileStep : uint8_t {
    None,  // nothing failed
    // Revising an installed font.
    OpenFontFolder,
    OpenFontFile,
    OpenWaitingFontFile,
    OpenTemporaryFolder,
    CreateNewFontFile,
    CopyExtendedAttributes,
    SetNewFontOwner,
    WriteNewFontFile,
    FlushNewFontFile,
    ReadBackNewFontFile,
    VerifyNewFontFile,
    SetNewFontTimes,
    LinkNewFontFile,
    ReplaceFontFile,
    FlushFontFolder,  // only a place for the test hook to stop at
    // A copy written into a held folder (a backup or a restore).
    CreateNewFile,
    WriteNewFile,
    FlushNewFile,
    VerifyNewFile,
    SetNewFileTimes,
    PutNewFileInPlace,
    // Folders, files and the machine's state.
    OpenFolder,
    MakeFolder,
    CheckFolderForWriting,
    ListFolder,
    ReadFile,
    ReadRevisionFile,
    ReadMachineState,
    WriteMachineState,
    TakeRunLock,
    // The backups of installed fonts.
    OpenBackupFolder,
    ReadBackupRecord,
    WriteBackupRecord,
    ListBackupRecordEntries,
    OpenBackupRecordEntries,
    // Not a step: the number of steps.
    End,
};

// What kind of error the system reported, whatever its own code was. Each
// platform backend maps its codes to these.
enum class FileError : uint8_t {
    None,          // no error code (the step failed for a reason of its own)
    NotFound,      // no file or folder of that name
    IsLink,        // a link (or another reparse point) where none may be
    NotFolder,     // a file where a folder was expected
    IsFolder,      // a folder where a file was expected
    AccessDenied,  // no right to do it, or another program holds the file
    NoSpace,       // the disk (or the user's quota) is full
    ReadOnly,      // the file system takes no writes
    InputOutput,   // the device failed to read or write
    Other,         // anything else: the system's own text says what
    // Not an error: the number of errors.
    End,
};

// Why a step failed when the system reported no error, or one that says
// less than the service knows: the reasons the platform and the engine give
// themselves.
enum class FileReason : uint8_t {
    None,  // the system's own text (if any) says why
    FontReplacedSinceRead,
    FontReadOnly,
    NotRegularFile,
    FileReachedByAnotherPath,
    FolderReachedByAnotherPath,
    FolderNoLongerTheOneFound,
    FileBecameShorter,
    // "%s": the file or folder the failure names.
    RunLockNotOwnFile,
    RunLockHeldAt,
    StateFolderOpenToOthers,
    StateFileNotPrivate,
    // The run lock that has no file (Windows).
    RunLockHeld,
    // The backups: a folder or record others may change ("%s": the run's
    // folder, or a folder below it), an entry's name not made.
    BackupFolderOpenToOthers,
    BackupRunFolderOpenToOthers,
    BackupRecordOpenToOthers,
    BackupCopyFolderOpenToOthers,
    BackupEntryNameNotMade,
    // Not a reason: the number of reasons.
    End,
};

// The text of `step` in `language`; "" for FileStep::None.
const char* FileStepText(FileStep step, Language language);
// The text of `error` in `language`; "" for FileError::None.
const char* FileErrorText(FileError error, Language language);

// The text of `reason` in `language`, with a "%s" for the path some take;
// "" for FileReason::None.
const char* FileReasonText(FileReason reason, Language language);

}  // namespace kanafix::texts
