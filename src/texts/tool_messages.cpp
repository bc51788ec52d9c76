#include "texts/tool_messages.h"

#include <iterator>

namespace kanafix::texts {
namespace {

struct Entry {
    ToolText id;
    const char* english;
    const char* japanese;
};

// In the order of ToolText.
constexpr Entry kMessages[] = {
    // Why a revision file cannot be used: one short clause each.
    {ToolText::FaultUnreadable, "it is missing, unreadable or empty", "ファイルがないか、読み込めないか、空です"},
    {ToolText::FaultShorterThanHeader, "shorter than the 53-byte header", "53 バイトのヘッダより短いです"},
    {ToolText::FaultWrongMagic, "it does not start with \"KRVX\"", "\"KRVX\" で始まっていません"},
    {ToolText::FaultRecordsPastEnd, "its table records run past the end of the file", "テーブルレコードがファイルの終わりを越えています"},
    {ToolText::FaultPatchOffsetPastEnd,
     "a patch offset lies at or past the end of the file",
     "パッチの位置がファイルの終わり以降を指しています"},
    {ToolText::FaultPatchPastEnd, "a patch block runs past the end of the file", "パッチがファイルの終わりを越えています"},
    {ToolText::FaultTableOutsideFont, "a table reaches past the end of the revised font", "テーブルが改訂後のフォントの終わりを越えています"},
    {ToolText::FaultTableOffBoundary, "a table does not start on a 4-byte boundary", "テーブルが 4 バイト境界から始まっていません"},
    {ToolText::FaultTablesOverlap,
     "a table lies over the directory or another table",
     "テーブルがディレクトリまたは別のテーブルに重なっています"},
    {ToolText::FaultTooMuchZeroTail,
     "the revised font goes on for more than 64 KiB after its last table",
     "改訂後のフォントが最後のテーブルの後に 64 KiB を超えて続きます"},
    {ToolText::FaultNoMemory, "there is not enough memory to read it", "読み込むためのメモリが足りません"},
    {ToolText::FaultTableCountDiffers, "its table count differs from the font's", "テーブル数がフォントのテーブル数と違います"},
    {ToolText::FaultFontTooShort,
     "the revised font is too short for its table directory",
     "改訂後のフォントがテーブルディレクトリより短いです"},
    {ToolText::FaultFontTooLarge,
     "the revised font would be larger than the font, the revision file and 64 KiB together",
     "改訂後のフォントが、フォントと改訂ファイルと 64 KiB の合計より大きくなります"},
    {ToolText::FaultSlotMissing,
     "no table record carries one of the directory positions",
     "ディレクトリの位置のどれかに当たるテーブルレコードがありません"},
    {ToolText::FaultTagNotInstalled, "it names a table the font does not have", "フォントにないテーブルを指定しています"},
    {ToolText::FaultTableNamedTwice, "two table records name the same table", "2 つのテーブルレコードが同じテーブルを指定しています"},
    {ToolText::FaultOperationOutsideTable,
     "a patch copies or writes outside its table",
     "パッチがテーブルの外をコピーまたは書き込みしています"},
    {ToolText::FaultUnusable, "the revision file cannot be used", "改訂ファイルを使えません"},
    // The report of a revision run, font by font, and its closing lines.
    {ToolText::SkippedFont, "skipped '%s': %s; the other fonts are revised", "'%s' を飛ばしました: %s。その他のフォントは改訂します"},
    {ToolText::RevisedFont, "revised: ", "改訂しました: "},
    {ToolText::ReplacedAtRestart, "replaced at the next restart (the font is in use): ", "次の再起動で置き換わります（使用中のフォント）: "},
    {ToolText::FailedFont, "failed: ", "失敗しました: "},
    {ToolText::TablesPatched, "    tables patched: ", "    変更するテーブル: "},
    {ToolText::DryRunVerified,
     "    the revised font was written to a temporary file and verifies\n",
     "    改訂後のフォントを一時ファイルに書き、検証しました\n"},
    {ToolText::DryRunWouldFail, "    the revision would fail (status %d)\n", "    改訂は失敗します (結果 %d)\n"},
    {ToolText::FolderNotSearched, "did not search the folder '%s': %s", "フォルダ '%s' を検索できませんでした: %s"},
    {ToolText::RevisionFileUnreadable, "cannot read the revision file '%s': %s", "改訂ファイル '%s' を読み込めません: %s"},
    {ToolText::CandidateUnreadable, "cannot read the candidate '%s': %s", "候補 '%s' を読み込めません: %s"},
    {ToolText::WaitingForRestart,
     "waiting for the restart: %s (its revised copy replaces it "
     "at the next restart)\n",
     "再起動待ちです: %s（改訂したフォントが次の再起動で置き換わります）\n"},
    {ToolText::AlreadyRevised, "already revised: %s (%s, fontRevision %s)\n", "改訂済みです: %s (%s、fontRevision %s)\n"},
    {ToolText::DryRunResult,
     "Dry run: %zu would be revised, %zu left untouched, %zu failed.\n",
     "確認のみ: 改訂できる %zu、変更なし %zu、失敗 %zu\n"},
    {ToolText::ResultWithRestart,
     "Result: %zu revised, %zu replaced at the next restart, %zu left "
     "untouched, %zu failed.\n",
     "結果: 改訂 %zu、再起動で置き換え %zu、変更なし %zu、失敗 %zu\n"},
    {ToolText::Result, "Result: %zu revised, %zu left untouched, %zu failed.\n", "結果: 改訂 %zu、変更なし %zu、失敗 %zu\n"},
    {ToolText::FailedStep, "The step that failed: ", "失敗した処理: "},
    {ToolText::OpenParenthesis, " (", "（"},
    {ToolText::CloseParenthesis, ")", "）"},
    {ToolText::LeftAsItWas, "left as it was: ", "変更していません: "},
    {ToolText::DryRunNothingChanged,
     "Every font was revised into a temporary file and verified; no "
     "installed font was changed.\n",
     "すべてのフォントを一時ファイルに改訂して検証しました。"
     "インストール済みのフォントは変更していません。\n"},
    {ToolText::NoInstalledFontChanged, "No installed font was changed.\n", "インストール済みのフォントは変更していません。\n"},
    {ToolText::RevisedSuccessfully, "The Torivane fonts were revised successfully.\n", "Torivane の改訂が正常に終了しました。\n"},
    {ToolText::SkippedLeftAsTheyWere,
     "The fonts listed as skipped were left as they were; run the "
     "revision again for them.\n",
     "飛ばしたと表示したフォントは変更していません。"
     "もう一度改訂を実行してください。\n"},
    {ToolText::RevisedStayRevised,
     "The fonts listed as revised stay revised; the others were left as "
     "they were.\n",
     "改訂したと表示したフォントは改訂済みのままです。"
     "その他のフォントは変更していません。\n"},
    {ToolText::FontsInUseNeedRestart,
     "%zu font(s) in use are replaced by their revised copies when the "
     "system restarts: a restart is needed.\n",
     "使用中のフォント %zu 個は、システムの再起動で改訂後のフォントに"
     "置き換わります。再起動が必要です。\n"},
    // Putting fonts back from their kept copies.
    {ToolText::ConfirmRestore, "Put back these %zu font(s)? [y/N] ", "これらの %zu 個のフォントを元に戻しますか？ [y/N] "},
    {ToolText::CopyFolderMissing,
     "the kept copy's folder is missing, a link or no folder",
     "保存したコピーのフォルダがないか、リンクかフォルダではありません"},
    {ToolText::CopyFolderWritableByOthers,
     "a folder of the kept copy may be changed by other users",
     "保存したコピーのフォルダを他のユーザが変更できます"},
    {ToolText::CopyCannotOpen, "the kept copy cannot be opened", "保存したコピーを開けません"},
    {ToolText::CopyWritableByOthers,
     "the kept copy may be changed by other users or has a set-id mode",
     "保存したコピーを他のユーザが変更できるか、set-id のモードを持っています"},
    {ToolText::CopyTooLarge, "the kept copy is too large for a font", "保存したコピーがフォントとして大きすぎます"},
    {ToolText::CopyNoMemory, "not enough memory to read the kept copy", "保存したコピーを読むメモリが足りません"},
    {ToolText::CopyUnreadable, "the kept copy cannot be read", "保存したコピーを読めません"},
    {ToolText::RecordedModeSetId, "the recorded mode has set-id bits", "記録されたモードに set-id があります"},
    {ToolText::FontFolderBehindLink, "its folder cannot be reached without following a link", "リンクをたどらずにフォルダに届きません"},
    {ToolText::FontFolderMoved, "its folder is not the one the copy was made from", "フォルダがコピーを作ったときのものではありません"},
    {ToolText::NoBackupRecord,
     "it holds no backup record (a backup made by an earlier version, whose "
     "copies cannot be checked); put its copies back by hand",
     "バックアップの記録がありません（以前の版で作ったバックアップで、コピーを"
     "確かめられません）。コピーは手作業で戻してください"},
    {ToolText::BackupRecordWritableByOthers,
     "its backup record may be changed by other users",
     "バックアップの記録を他のユーザが変更できます"},
    {ToolText::BackupRecordDamaged, "its backup record is damaged", "バックアップの記録が壊れています"},
    {ToolText::BackupRecordUnreadable, "its backup record cannot be read", "バックアップの記録を読めません"},
    {ToolText::GiveBackupFolder, "give the backup folder", "バックアップのフォルダを指定してください"},
    {ToolText::WritableByOthers, "other users may change it", "他のユーザが変更できます"},
    {ToolText::NothingPutBack, "'%s': %s; nothing was put back", "'%s': %s。何も戻していません"},
    {ToolText::NoKeptFont, "no kept font in '%s'", "'%s' に保存されたフォントがありません"},
    {ToolText::NoTerminalNoYes,
     "Not on a terminal and --yes not given: nothing was changed.\n",
     "端末ではなく --yes もないため、何も変更していません。\n"},
    {ToolText::NothingChanged, "Nothing was changed.\n", "何も変更していません。\n"},
    {ToolText::RestoredFont, "restored: ", "元に戻しました: "},
    {ToolText::CannotPutBack, "cannot put back '%s': %s; it was left as it was", "'%s' を元に戻せません: %s。変更していません"},
    {ToolText::RestoreResult, "Result: %zu restored, %zu failed.\n", "結果: 復元 %zu、失敗 %zu\n"},
    // Why a file could not be read or written.
    {ToolText::NotRegularFile, "not a regular file", "通常のファイルではありません"},
    {ToolText::NotReadWhole, "it could not be read whole", "全体を読み込めませんでした"},
    {ToolText::PermissionOrDiskFull, "permission denied or the disk is full", "アクセスが拒否されたか、ディスクに空きがありません"},
    // A catalogue without revision files.
    {ToolText::ProgramFolderUnknown,
     "the folder of this program is unknown; name the revision files' "
     "folder with --host",
     "このプログラムのフォルダが分かりません。改訂ファイルのフォルダを "
     "--host で指定してください"},
    {ToolText::NoRevisionFile, "no revision file (named %s...) in '%s'", "'%2$s' に改訂ファイル (%1$s で始まる名前) がありません"},
    // Why the search passed over a file or folder.
    {ToolText::CouldNotRead, "it could not be read", "読み込めませんでした"},
    {ToolText::LargerThanAnyRevision,
     "it is larger than %llu MiB, more than any revision file needs",
     "%llu MiB を超えています。改訂ファイルがこれほど大きいことはありません"},
    {ToolText::TooDeep, "it lies deeper than the search goes", "検索する深さを超えています"},
    {ToolText::FolderNotListed, "it could not be opened or listed", "開くことも一覧することもできませんでした"},
    // probe: what a revision file holds.
    {ToolText::TooLargeForRevisionFile,
     "too large to be a revision file (more than %llu MiB)",
     "改訂ファイルとしては大きすぎます (%llu MiB を超えています)"},
    {ToolText::NotRevisionFileShort,
     "not a revision file (shorter than the 53-byte header)",
     "改訂ファイルではありません (53 バイトのヘッダより短い)"},
    {ToolText::NotRevisionFileMagic,
     "not a revision file (it does not start with \"KRVX\")",
     "改訂ファイルではありません (\"KRVX\" で始まっていません)"},
    {ToolText::GiveOneRevisionFile, "give one revision file", "改訂ファイルを 1 つ指定してください"},
    {ToolText::CannotWriteReport, "cannot write the report", "結果を書き出せません"},
    // build: making a revision file.
    {ToolText::CatalogueNamesOnly,
     "the catalogue takes only revision files whose names start with "
     "\"%s\"",
     "カタログは名前が \"%s\" で始まる改訂ファイルだけを読みます"},
    {ToolText::WrongFontName,
     "it would revise fonts named '%s', not '%s' (the font's name is "
     "the revision file's with its last extension replaced by .otf)",
     "これは '%s' という名前のフォントを改訂します ('%s' ではありません。"
     "フォントの名前は改訂ファイルの名前の最後の拡張子を .otf にしたものです)"},
    {ToolText::CannotReadFile, "cannot read '%s': %s", "'%s' を読み込めません: %s"},
    {ToolText::TwoGiBOrLarger, "it is 2 GiB or larger", "2 GiB 以上あります"},
    {ToolText::LimitNeedsVersion,
     "--limit needs a version such as 2.5 or 0x00028000, "
     "not '%s'",
     "--limit には 2.5 や 0x00028000 のような版を指定してください "
     "('%s' ではなく)"},
    {ToolText::GiveBuildFiles,
     "give the old font, the new font and -o REVISION",
     "古いフォント、新しいフォント、-o REVISION を指定してください"},
    {ToolText::OutputWouldReplaceFont,
     "the revision file '%s' would replace one of the fonts; choose "
     "another path",
     "改訂ファイル '%s' はフォントの 1 つを置き換えます。別のパスを指定してください"},
    {ToolText::CannotWriteFile, "cannot write '%s': %s", "'%s' を書けません: %s"},
    {ToolText::Warning, "warning: ", "警告: "},
    // The command line's options.
    {ToolText::AmbiguousOption, "ambiguous option", "あいまいなオプションです"},
    {ToolText::UnknownOption, "unknown option", "不明なオプションです"},
    {ToolText::OptionWord, "option ", "オプション "},
    {ToolText::NeedsValue, " needs a value: ", " には値が必要です: "},
    {ToolText::TakesNoValue, " takes no value", " は値を取りません"},
    // The search's progress.
    {ToolText::SearchingFolder, "searching: ", "検索中: "},
};

constexpr bool InIdOrder() {
    for (size_t i = 0; i < std::size(kMessages); ++i) {
        if (static_cast<size_t>(kMessages[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(std::size(kMessages) == static_cast<size_t>(ToolText::End), "one entry per message");
static_assert(InIdOrder(), "entries in the order of ToolText");

}  // namespace

const char* ToolMessage(ToolText id, Language language) {
    const auto index = static_cast<size_t>(id);
    if (index >= std::size(kMessages)) {
        return "";
    }
    return language == Language::Japanese ? kMessages[index].japanese : kMessages[index].english;
}

}  // namespace kanafix::texts
