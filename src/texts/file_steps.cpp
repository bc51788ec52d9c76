/*
 * Turns the ids a failed file service reports into words: the step it was at, the kind of system
 * error, and a reason of its own. Steps and reasons have their texts here in both languages, while
 * errors are mapped to a message of the tool and worded there. The three lookups are independent,
 * and each gives an empty text for None, so a front end can ask for all of them and leave out what
 * is empty. The tables are constant and follow the order of their enums, which is checked at
 * compile time.
 */
#include "texts/file_steps.h"

#include <cstddef>
#include <iterator>

#include "texts/tool_messages.h"
#include "texts/worded_table.h"

namespace kanafix::texts {
namespace {

// Each step is worded as an action without a subject or a hole, so that it can stand inside a
// longer sentence about the failure. Every id needs its row, even FlushFontFolder, which serves
// only the test hook, because the rows must match the enum one for one.
constexpr Worded<FileStep> kSteps[] = {
    {FileStep::None, "", ""},
    {FileStep::OpenFontFolder, "open the font's folder", "フォントのフォルダを開く"},
    {FileStep::OpenFontFile, "open the font file", "フォントファイルを開く"},
    {FileStep::OpenWaitingFontFile, "open the waiting font file", "再起動待ちのフォントファイルを開く"},
    {FileStep::OpenTemporaryFolder, "open the temporary folder", "一時フォルダを開く"},
    {FileStep::CreateNewFontFile, "create the new font file", "新しいフォントファイルを作る"},
    {FileStep::CopyExtendedAttributes, "copy the font's extended attributes", "フォントの拡張属性を写す"},
    {FileStep::SetNewFontOwner, "give the new font file the font's owner and mode",
     "新しいフォントファイルに所有者と権限を設定する"},
    {FileStep::WriteNewFontFile, "write the new font file", "新しいフォントファイルに書き込む"},
    {FileStep::FlushNewFontFile, "flush the new font file", "新しいフォントファイルをディスクに書き出す"},
    {FileStep::ReadBackNewFontFile, "read back the new font file", "新しいフォントファイルを読み返す"},
    {FileStep::VerifyNewFontFile, "verify the new font file", "新しいフォントファイルを検証する"},
    {FileStep::SetNewFontTimes, "set the new font file's times", "新しいフォントファイルの日時を設定する"},
    {FileStep::LinkNewFontFile, "link the new font file", "新しいフォントファイルをリンクする"},
    {FileStep::ReplaceFontFile, "replace the font file", "フォントファイルを置き換える"},
    {FileStep::FlushFontFolder, "flush the font's folder", "フォントのフォルダをディスクに書き出す"},
    {FileStep::CreateNewFile, "create the new file", "新しいファイルを作る"},
    {FileStep::WriteNewFile, "write the new file", "新しいファイルに書き込む"},
    {FileStep::FlushNewFile, "flush the new file", "新しいファイルをディスクに書き出す"},
    {FileStep::VerifyNewFile, "verify the new file", "新しいファイルを検証する"},
    {FileStep::SetNewFileTimes, "set the new file's times", "新しいファイルの日時を設定する"},
    {FileStep::PutNewFileInPlace, "put the new file in place", "新しいファイルを所定の場所に置く"},
    {FileStep::OpenFolder, "open the folder", "フォルダを開く"},
    {FileStep::MakeFolder, "make the folder", "フォルダを作る"},
    {FileStep::CheckFolderForWriting, "check the folder for writing", "フォルダに書き込めるか確かめる"},
    {FileStep::ListFolder, "list the folder", "フォルダの一覧を読む"},
    {FileStep::ReadFile, "read the file", "ファイルを読み込む"},
    {FileStep::ReadRevisionFile, "read the revision file", "改訂ファイルを読み込む"},
    {FileStep::ReadMachineState, "read the machine's state", "コンピュータの状態を読み込む"},
    {FileStep::WriteMachineState, "write the machine's state", "コンピュータの状態を書き込む"},
    {FileStep::TakeRunLock, "take the run lock", "実行ロックを取る"},
    {FileStep::OpenBackupFolder, "open the backup folder", "バックアップフォルダを開く"},
    {FileStep::ReadBackupRecord, "read the backup record", "バックアップの記録を読み込む"},
    {FileStep::WriteBackupRecord, "write the backup record", "バックアップの記録を書き込む"},
    {FileStep::ListBackupRecordEntries, "list the backup record's entries", "バックアップの記録の項目を一覧する"},
    {FileStep::OpenBackupRecordEntries, "open the backup record's entries", "バックアップの記録の項目を開く"},
};

// The errors are worded by the tool's messages of the same meaning, so a
// message reads the same whichever way the error reached it.
struct ErrorWords {
    // Serves the order check below; the lookup goes by position and does not read it.
    FileError id;
    ToolText text;
};

// None has no message of the tool, so End merely fills its place and keeps NotFound at index 1;
// FileErrorText returns before it would use that entry. The names on the two sides may differ
// where the meaning is the same, as with NoSpace and ErrorDiskFull.
constexpr ErrorWords kErrors[] = {
    {FileError::None, ToolText::End},
    {FileError::NotFound, ToolText::ErrorNotFound},
    {FileError::IsLink, ToolText::ErrorIsLink},
    {FileError::NotFolder, ToolText::ErrorNotFolder},
    {FileError::IsFolder, ToolText::ErrorIsFolder},
    {FileError::AccessDenied, ToolText::ErrorAccessDenied},
    {FileError::NoSpace, ToolText::ErrorDiskFull},
    {FileError::ReadOnly, ToolText::ErrorReadOnlyFileSystem},
    {FileError::InputOutput, ToolText::ErrorInputOutput},
    {FileError::Other, ToolText::ErrorOther},
};

// Some texts have one "%s" for a path, others have none, and both languages of a row agree on it,
// so a caller can treat them alike. RunLockHeldAt names the lock's file, while RunLockHeld says
// only "it", for a lock without a file.
constexpr Worded<FileReason> kReasons[] = {
    {FileReason::None, "", ""},
    {FileReason::FontReplacedSinceRead, "the font file was replaced since it was read",
     "読み込んだ後にフォントファイルが置き換えられました"},
    {FileReason::FontReadOnly, "the font file is read-only", "フォントファイルが読み取り専用です"},
    {FileReason::NotRegularFile, "not a regular file (a folder, link or device)",
     "通常のファイルではありません（フォルダ、リンクまたはデバイス）"},
    {FileReason::FileReachedByAnotherPath, "the file is reached by another path than the one found",
     "見つけたパスとは別のパスのファイルです"},
    {FileReason::FolderReachedByAnotherPath, "the folder is reached by another path than its own (a link)",
     "フォルダが別のパスにあります（リンク）"},
    {FileReason::FolderNoLongerTheOneFound, "the folder is no longer the one the search found",
     "フォルダが検索で見つけたものではなくなりました"},
    {FileReason::FileBecameShorter, "the file became shorter while it was read",
     "読み込んでいる間にファイルが短くなりました"},
    {FileReason::RunLockNotOwnFile, "%s is not a regular file of this user",
     "%s はこのユーザーの通常のファイルではありません"},
    {FileReason::RunLockHeldAt, "another run holds %s", "別の実行が %s を使っています"},
    {FileReason::StateFolderOpenToOthers, "%s may be changed by others than its owner",
     "%s は所有者以外のユーザーも変更できます"},
    {FileReason::StateFileNotPrivate, "%s is not a small regular file that only its owner may change",
     "%s は所有者だけが変更できる小さな通常のファイルではありません"},
    {FileReason::RunLockHeld, "another run holds it", "別の実行が使っています"},
    {FileReason::BackupFolderOpenToOthers, "other users may change it", "他のユーザーも変更できます"},
    {FileReason::BackupRunFolderOpenToOthers, "'%s': other users may change it", "'%s': 他のユーザーも変更できます"},
    {FileReason::BackupRecordOpenToOthers, "the record: other users may change it",
     "記録: 他のユーザーも変更できます"},
    {FileReason::BackupCopyFolderOpenToOthers, "'%s' in the backup folder: other users may change it",
     "バックアップフォルダの '%s': 他のユーザーも変更できます"},
    {FileReason::BackupEntryNameNotMade, "the entry's name could not be made", "記録の項目の名前を作れませんでした"},
};

static_assert(InIdOrder(kSteps, FileStep::End), "one entry per file step, in the order of FileStep");
// FileErrorText relies on this order, since it indexes the table directly. AccessDenied is 5 and
// finds its message at index 5; were an earlier row dropped, it would find that of NoSpace and
// report a full disk.
static_assert(InIdOrder(kErrors, FileError::End), "one entry per file error, in the order of FileError");
static_assert(InIdOrder(kReasons, FileReason::End), "one entry per file reason, in the order of FileReason");

}  // namespace

const char* FileStepText(FileStep step, Language language) {
    return WordsOf(kSteps, step, language);
}

// Goes through ToolMessage rather than a table of words, so the language is chosen there.
const char* FileErrorText(FileError error, Language language) {
    const size_t index = static_cast<size_t>(error);
    // The range test also covers End, which is 10 in a table of 10 rows, and any larger number
    // cast to the enum; both give an empty text instead of a read past the table.
    if (error == FileError::None || index >= std::size(kErrors)) {
        return "";
    }
    return ToolMessage(kErrors[index].text, language);
}

// The "%s" is returned unfilled; the caller has the path and puts it in.
const char* FileReasonText(FileReason reason, Language language) {
    return WordsOf(kReasons, reason, language);
}

}  // namespace kanafix::texts
