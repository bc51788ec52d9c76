// The messages of kanafix-tool, by id, in English and Japanese. The tool
// shows a message in the language its user reads; "%s", "%zu", "%d" and
// "%llu" are filled by the tool's printf-style formatting, in the same order
// in both languages.
#pragma once

#include <cstddef>

#include "texts/language.h"

namespace kanafix::texts {

enum class ToolText {
    // Why a revision file cannot be used: one short clause each.
    FaultUnreadable,
    FaultShorterThanHeader,
    FaultWrongMagic,
    FaultRecordsPastEnd,
    FaultPatchOffsetPastEnd,
    FaultPatchPastEnd,
    FaultTableOutsideFont,
    FaultTableOffBoundary,
    FaultTablesOverlap,
    FaultTooMuchZeroTail,
    FaultNoMemory,
    FaultTableCountDiffers,
    FaultFontTooShort,
    FaultFontTooLarge,
    FaultSlotMissing,
    FaultTagNotInstalled,
    FaultTableNamedTwice,
    FaultOperationOutsideTable,
    FaultUnusable,
    // The report of a revision run, font by font, and its closing lines.
    SkippedFont,
    RevisedFont,
    ReplacedAtRestart,
    FailedFont,
    TablesPatched,
    DryRunVerified,
    DryRunWouldFail,
    FolderNotSearched,
    RevisionFileUnreadable,
    CandidateUnreadable,
    WaitingForRestart,
    AlreadyRevised,
    DryRunResult,
    ResultWithRestart,
    Result,
    FailedStep,
    OpenParenthesis,
    CloseParenthesis,
    LeftAsItWas,
    DryRunNothingChanged,
    NoInstalledFontChanged,
    RevisedSuccessfully,
    SkippedLeftAsTheyWere,
    RevisedStayRevised,
    FontsInUseNeedRestart,
    // Putting fonts back from their kept copies.
    ConfirmRestore,
    CopyFolderMissing,
    CopyFolderWritableByOthers,
    CopyCannotOpen,
    CopyWritableByOthers,
    CopyTooLarge,
    CopyNoMemory,
    CopyUnreadable,
    RecordedModeSetId,
    FontFolderBehindLink,
    FontFolderMoved,
    NoBackupRecord,
    BackupRecordWritableByOthers,
    BackupRecordDamaged,
    BackupRecordUnreadable,
    GiveBackupFolder,
    WritableByOthers,
    NothingPutBack,
    NoKeptFont,
    NoTerminalNoYes,
    NothingChanged,
    RestoredFont,
    CannotPutBack,
    RestoreResult,
    // Why a file could not be read or written.
    NotRegularFile,
    NotReadWhole,
    PermissionOrDiskFull,
    // A catalogue without revision files.
    ProgramFolderUnknown,
    NoRevisionFile,
    // Why the search passed over a file or folder.
    CouldNotRead,
    LargerThanAnyRevision,
    TooDeep,
    FolderNotListed,
    // probe: what a revision file holds.
    TooLargeForRevisionFile,
    NotRevisionFileShort,
    NotRevisionFileMagic,
    GiveOneRevisionFile,
    CannotWriteReport,
    // build: making a revision file.
    CatalogueNamesOnly,
    WrongFontName,
    CannotReadFile,
    TwoGiBOrLarger,
    LimitNeedsVersion,
    GiveBuildFiles,
    OutputWouldReplaceFont,
    CannotWriteFile,
    Warning,
    // The command line's options.
    AmbiguousOption,
    UnknownOption,
    OptionWord,
    NeedsValue,
    TakesNoValue,
    // The search's progress.
    SearchingFolder,
    // Not a message: the number of messages.
    End,
};

// The text of message `id` in `language`.
const char* ToolMessage(ToolText id, Language language);

}  // namespace kanafix::texts
