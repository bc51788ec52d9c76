/*
 * Maps a message id to its English or Japanese text through one constant table. The numeric value
 * of the id is the index into the table, so ToolMessage needs one range check and one array
 * access, and no search. The id stored in each entry plays no part at run time: InIdOrder and the
 * two static asserts compare it with ToolText while compiling, and a table that disagrees with the
 * enumeration stops the build. Texts come back unfilled, with their printf conversions in them;
 * putting in the values is left to the caller.
 */
#include "texts/tool_messages.h"

#include <cinttypes>
#include <iterator>

namespace kanafix::texts {
namespace {

// One message in both languages. Long texts are written as several adjacent literals, which the
// compiler joins, so the comma between the English and the Japanese text carries meaning: without
// it both would become one English text and `japanese` would be null, and neither static assert
// would notice. Where a text is split, the space between two words has to stand inside one of the
// pieces, as in "(its revised copy replaces it " followed by "at the next restart)".
struct Entry {
    // Repeats the entry's own index so that the order can be checked. A new message needs an
    // enumerator in ToolText and an entry here at the same place; a new last one goes just before
    // End. Entries inside #ifdef _WIN32 stand once in each branch, and both branches must carry
    // the same ids in the same order. One build compiles one branch, so a slip in the other shows
    // up only when the tool is built for that system.
    ToolText id;
    // The order of the conversions here numbers the arguments: in "'%s': %s" the first is argument
    // 1 and the second argument 2. The Japanese text takes the same values, so reordering this one
    // means renumbering that one. Several entries are fragments to be joined with others, such as
    // "Try 'kanafix-tool " and " --help' for more information.\n", and their leading or trailing
    // spaces belong to them. A line end is part of the text too: some entries have one and some do
    // not, and both languages of an entry should agree.
    const char* english;
    // Where the word order differs, the conversions carry positions. VerifySomeBad is "%zu of %zu"
    // in English and names %2$zu before %1$zu here: with 3 and 5 the English reads "3 of 5", and
    // the Japanese puts the 5 first and the 3 second. Number either all conversions of a text or
    // none, because the reader in format_text.cpp does not count numbered ones: a plain "%s" after
    // "%2$s" would take argument 1. The type must match as well, so a %zu stays a %zu.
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
    {ToolText::PassedOverCandidate, "passed over: %s (%s)\n", "対象外としました: %s (%s)\n"},
    {ToolText::CandidateOutsized, "%llu bytes, more than its revision file can use (at most %llu bytes)",
     "%llu バイトあり、改訂ファイルが使える大きさ (最大 %llu バイト) を超えています"},
    {ToolText::CandidateSparse, "the file has holes (a sparse file), which no installed copy of the font has",
     "ファイルに穴があります (スパースファイル)。インストールされたフォントにはありえません"},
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
    {ToolText::BackupEntryLeftOut,
     "'%s': an entry of the backup record is not whole (%s) and is left out; the others are read\n",
     "'%s': バックアップの記録の項目 (%s) が完全ではないため除外します。ほかの項目は読み込みます\n"},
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
    // What a dry run of restore lists under each font: the copy, its run,
    // and how many copies of the font were kept.
    {ToolText::RestoreFromCopy, "    from %s (%s; the earliest of %zu kept copies)\n",
     "    元: %s (%s。保存したコピー %zu 個のうち最初のもの)\n"},
    {ToolText::RestoreCopyOfRun, "run %s", "実行 %s"},
    {ToolText::RestoreCopyBeforeRuns, "kept by an earlier version, before every run folder",
     "以前の版が保存したもの (どの実行のフォルダよりも前)"},
    {ToolText::RestoreDryRunResult, "Dry run: %zu would be restored; nothing was changed.\n",
     "確認のみ: 復元できる %zu。何も変更していません\n"},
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
    {ToolText::SearchCounts, "%zu folders, %zu fonts  ", "フォルダ %zu  フォント %zu  "},
    // build: the revision file made.
    {ToolText::BuildSummary,
     "%s: %zu bytes, font name '%s', version limit 0x%08" PRIX32 ", %d tables, %d patched\n",
     "%s: %zu バイト、フォント名 '%s'、版の上限 0x%08" PRIX32 "、テーブル %d 個、うち %d 個を変更\n"},
    // What makes programs use the changed fonts: a restart, or on Linux also
    // a rebuilt font cache.
#ifdef _WIN32
    {ToolText::RestartForRestored,
     "Restart the system so that programs use the restored fonts.\n",
     "元に戻したフォントを有効にするには、システムを再起動してください。\n"},
    {ToolText::RestartForRevised,
     "No restart was requested. Restart the system so that programs use the "
     "revised fonts.\n",
     "再起動はしていません。改訂したフォントを有効にするには、"
     "システムを再起動してください。\n"},
#else
    {ToolText::RestartForRestored,
     "Restart the system, or run 'fc-cache -f', so that programs use the "
     "restored fonts.\n",
     "元に戻したフォントを有効にするには、システムを再起動するか、"
     "fc-cache -f を実行してください。\n"},
    {ToolText::RestartForRevised,
     "No restart was requested. Restart the system, or run "
     "'fc-cache -f', so that programs use the revised fonts.\n",
     "再起動はしていません。改訂したフォントを有効にするには、"
     "システムを再起動するか、fc-cache -f を実行してください。\n"},
#endif
    // Names that the console's code page cannot hold.
    {ToolText::EscapeNotice,
     "kanafix-tool: characters this code page cannot hold are shown as \\uXXXX; --json "
     "(always UTF-8) or --utf8 gives the exact names.\n",
     "kanafix-tool: この文字コードで表せない文字を \\uXXXX の形で表示しました。正確な名前は "
     "--json (常に UTF-8) か --utf8 で得られます。\n"},
    // The system's reasons for the common error numbers. The tool shows the
    // system's own English text; these English ones only name the entry.
    {ToolText::ErrorNotFound, "No such file or directory", "ファイルまたはフォルダがありません"},
    {ToolText::ErrorAccessDenied, "Permission denied", "アクセスが拒否されました"},
    {ToolText::ErrorIsFolder, "Is a directory", "フォルダです"},
    {ToolText::ErrorNotFolder, "Not a directory", "フォルダではありません"},
    {ToolText::ErrorIsLink, "Too many levels of symbolic links", "シンボリックリンクです"},
    {ToolText::ErrorDiskFull, "No space left on device", "ディスクに空きがありません"},
    {ToolText::ErrorReadOnlyFileSystem, "Read-only file system", "読み取り専用のファイルシステムです"},
    {ToolText::ErrorInputOutput, "Input/output error", "入出力エラーです"},
    {ToolText::ErrorOther, "Other error", "その他のエラーです"},
    // The help, and the command line's errors.
    {ToolText::UsageWord, "Usage: ", "使い方: "},
    {ToolText::OptionPlaceholder, "[OPTION]... ", "[オプション]... "},
    {ToolText::OptionsHeading, "Options:\n", "オプション:\n"},
    {ToolText::ExampleHeading, "Example:\n", "例:\n"},
    {ToolText::ToolUsage,
     "Usage: kanafix-tool COMMAND [OPTION]... [ARGUMENT]...\n",
     "使い方: kanafix-tool コマンド [オプション]... [引数]...\n"},
    {ToolText::ToolSummary,
     "Revise the installed Torivane fonts, and inspect, make and apply revision "
     "files.\n\nCommands:\n",
     "インストール済みの Torivane フォントを改訂し、改訂ファイルを調べ、作り、"
     "適用します。\n\nコマンド:\n"},
#ifdef _WIN32
    {ToolText::HelpExitCodes,
     "Run 'kanafix-tool COMMAND --help' for a command's options; README_ja.txt lists "
     "the exit codes.\n",
     "各コマンドのオプションは 'kanafix-tool コマンド --help' で、終了コードは "
     "README_ja.txt で確認できます。\n"},
#else
    {ToolText::HelpExitCodes,
     "Run 'kanafix-tool COMMAND --help' for a command's options; 'man kanafix-tool' "
     "lists the exit codes.\n",
     "各コマンドのオプションは 'kanafix-tool コマンド --help' で、終了コードは "
     "'man kanafix-tool' で確認できます。\n"},
#endif
    {ToolText::TryCommandHelp, "Try 'kanafix-tool ", "'kanafix-tool "},
    {ToolText::TryCommandHelpEnd, " --help' for more information.\n", " --help' で使い方を確認してください。\n"},
    {ToolText::OwnConsoleGreeting,
     "kanafix-tool: the command-line companion of the Kanafix wizard, which "
     "revises the installed Torivane fonts.\n"
     "It runs in Command Prompt or PowerShell: 'kanafix-tool --help' lists its "
     "commands.\n"
     "To revise the fonts with windows, start Kanafix.exe.\n\n"
     "Press any key to close this window.\n",
     "kanafix-tool: インストール済みの Torivane フォントを改訂するウィザード "
     "Kanafix のコマンドライン版です。\n"
     "コマンドプロンプトか PowerShell で使います。コマンドの一覧は "
     "'kanafix-tool --help' で表示されます。\n"
     "ウィンドウで改訂するときは Kanafix.exe を起動してください。\n\n"
     "何かキーを押すと、このウィンドウを閉じます。\n"},
    {ToolText::CommandMissing, "a command is missing", "コマンドがありません"},
    {ToolText::TryToolHelp, "Try 'kanafix-tool --help'.\n", "'kanafix-tool --help' で使い方を確認してください。\n"},
    {ToolText::UnknownCommand, "unknown command", "不明なコマンドです"},
    // revise: the run's own refusals, questions and reasons.
#ifdef _WIN32
    {ToolText::RightsRefusal,
     "Revising needs administrator rights: run it from a command prompt started "
     "as Administrator.",
     "現在、ログオンしているユーザの権限では、改訂できません。\n"
     "管理者として開いたコマンドプロンプトから実行してください。"},
#else
    {ToolText::RightsRefusal,
     "Revising needs administrator rights: run it as root (sudo kanafix-tool "
     "revise ...), or try --dry-run, which changes nothing.",
     "現在、ログオンしているユーザの権限では、改訂できません。\n"
     "root 権限で実行してください (sudo kanafix-tool revise ...)。"
     "何も変更しない --dry-run は、どのユーザでも実行できます。"},
#endif
    {ToolText::ConfirmRevise, "Revise these %zu font(s) in place? [y/N] ", "これらの %zu 個のフォントを改訂しますか？ [y/N] "},
    {ToolText::CannotBackUp,
     "cannot back up '%s' to '%s': %s; the font was left as it was",
     "'%s' を '%s' に保存できません: %s。このフォントは変更していません"},
    {ToolText::Failed, "failed", "失敗しました"},
    {ToolText::ReplacedAfterSearch,
     "it or its folder was replaced after the search",
     "検索の後に、フォントまたはそのフォルダが置き換えられました"},
    {ToolText::NoLongerEligible,
     "after the search it is no longer a font this revision applies to",
     "検索の後に、この改訂を適用できるフォントではなくなりました"},
    {ToolText::NotOpenedAfterSearch, "it could not be opened after the search", "検索の後に開けなくなりました"},
    {ToolText::AnotherRunInProgress,
     "Another revision run (the wizard or kanafix-tool revise) is in "
     "progress; nothing was changed.\n",
     "別の改訂（ウィザードまたは kanafix-tool revise）が実行中です。"
     "何も変更していません。\n"},
    {ToolText::RunWithoutLock, "Warning: running without the run lock (", "警告: 実行ロックなしで続けます（"},
    {ToolText::RunWithoutLockEnd, ").\n", "）。\n"},
    {ToolText::HostNeedsFolder, "--host needs a folder", "--host にはフォルダを指定してください"},
    {ToolText::BackupNeedsFolder, "--backup needs a folder", "--backup にはフォルダを指定してください"},
    // apply: the outcome of a status, and its command line.
    {ToolText::RevisedFontWritten, "revised font written", "改訂したフォントを書きました"},
    {ToolText::FontDoesNotFit,
     "the font cannot be used or does not fit the revision file",
     "フォントが使えないか、改訂ファイルに合いません"},
    {ToolText::RevisedFontNotWritten, "the revised font could not be written", "改訂したフォントを書けませんでした"},
    {ToolText::StoppedOnRequest, "stopped on request", "要求により中止しました"},
    {ToolText::RevisionCannotBeRead, "the revision file cannot be read", "改訂ファイルを読み込めません"},
    {ToolText::NoUsableNameTable,
     "the revised font has no usable name table",
     "改訂後のフォントに使える name テーブルがありません"},
    {ToolText::NoUsableHeadTable,
     "the revised font has no usable head table",
     "改訂後のフォントに使える head テーブルがありません"},
    {ToolText::GiveApplyFiles,
     "give the font, the revision file and -o OUT",
     "フォント、改訂ファイル、-o OUT を指定してください"},
    {ToolText::OutputIsInput, "OUT is one of the input files", "OUT が入力ファイルの 1 つです"},
    {ToolText::NotWritten, "not written", "は書いていません"},
    // inspect: why a font cannot be shown, and its command line.
    {ToolText::DirectoryPastEnd,
     "the table directory runs past the end of the file",
     "テーブルディレクトリがファイルの終わりを越えています"},
    {ToolText::TablePastEnd, "table %s runs past the end of the file", "%s テーブルがファイルの終わりを越えています"},
    {ToolText::FontNoMemory, "there is not enough memory to read the font", "フォントを読むためのメモリが足りません"},
    {ToolText::NotCffFont,
     "not an OpenType font with CFF outlines (no 'OTTO' signature)",
     "CFF アウトラインの OpenType フォントではありません ('OTTO' がありません)"},
    {ToolText::NoHeadTable, "no head table", "head テーブルがありません"},
    {ToolText::HeadTooShort, "the head table is shorter than 54 bytes", "head テーブルが 54 バイトより短いです"},
    {ToolText::NoNameTable, "no name table", "name テーブルがありません"},
    {ToolText::NameTablePastEnd,
     "the name table's records or strings run past the table",
     "name テーブルのレコードまたは文字列がテーブルを越えています"},
    {ToolText::GiveOneFont, "give one font file", "フォントファイルを 1 つ指定してください"},
    {ToolText::TooLargeForFont, "too large to be a font", "フォントとしては大きすぎます"},
    {ToolText::ChecksumMismatch, "stored checksum does not match in table ", "格納されたチェックサムが一致しないテーブル: "},
    // The help of each option.
    {ToolText::HelpOptionHelp, "show this help and exit", "このヘルプを表示して終了します"},
    {ToolText::VersionOptionHelp, "show the version and exit", "版を表示して終了します"},
    {ToolText::HostOptionHelp,
     "take the revision files from DIR instead of the default host folder",
     "改訂ファイルを、既定の host フォルダではなく DIR から読みます"},
    {ToolText::JsonOptionHelp, "report as JSON on standard output", "結果を JSON で標準出力に出します"},
    {ToolText::ProgressOptionHelp, "show progress on standard error", "進行状況を標準エラー出力に表示します"},
#ifdef _WIN32
    {ToolText::Utf8OptionHelp,
     "write UTF-8 to a file or pipe instead of the console's or system's code page",
     "ファイルやパイプへの出力を、コンソールやシステムのコードページではなく "
     "UTF-8 で書きます"},
#else
    {ToolText::Utf8OptionHelp,
     "write UTF-8 (always so here; for scripts shared with Windows)",
     "UTF-8 で書きます (ここでは常にそうです。Windows と共用のスクリプト向け)"},
#endif
    {ToolText::QuietOptionHelp, "print nothing but errors and the result", "エラーと結果以外は何も表示しません"},
    {ToolText::ApplyOutputOptionHelp, "write the revised font to OUT (required)", "改訂したフォントを OUT に書きます (必須)"},
    {ToolText::DryRunOptionHelp,
     "build and verify every revised font in a temporary file only; changes nothing",
     "改訂したフォントを一時ファイルにだけ作って検証します。何も変更しません"},
    {ToolText::ReviseYesOptionHelp, "do not ask before revising", "改訂の前に確認しません"},
    {ToolText::BackupOptionHelp,
     "keep a copy of each font under DIR before it is replaced, in a folder of this run's own (see restore)",
     "置き換える前に、各フォントの写しを DIR の下のこの実行のフォルダに残します (restore を参照)"},
    {ToolText::BuildOutputOptionHelp,
     "write the revision file to REVISION (required)",
     "改訂ファイルを REVISION に書きます (必須)"},
    {ToolText::NameOptionHelp,
     "the font name to match (default: NEW's fifth name record)",
     "照合するフォント名 (既定値: NEW の 5 番目の name レコード)"},
    {ToolText::LimitOptionHelp,
     "the highest fontRevision to revise (default: OLD's)",
     "改訂する fontRevision の上限 (既定値: OLD の値)"},
    {ToolText::RestoreYesOptionHelp, "do not ask before restoring", "元に戻す前に確認しません"},
    {ToolText::RestoreDryRunOptionHelp,
     "list which kept copy of each font would be put back, from which run; changes nothing",
     "各フォントについて、どの実行で保存したどのコピーを戻すかを表示します。何も変更しません"},
    // What each command does: its first sentence is its line in the overview.
    {ToolText::InspectSummary,
     "Show the offset table, the table directory with a check of every stored "
     "checksum, the head fontRevision, the fifth name record and whether the "
     "serial (record 13) strings are present. Exits with 3 when a stored "
     "checksum does not match, 1 when the font cannot be used.",
     "オフセットテーブル、テーブルディレクトリ (格納されたチェックサムの検査つき)、head の "
     "fontRevision、5 番目の name レコード、シリアル (レコード 13) の有無を表示します。"
     "チェックサムが一致しないときは 3、使えないフォントは 1 で終了します。"},
    {ToolText::ProbeSummary,
     "Show a revision file's font name, version limit, table count and new font size, after "
     "checking that the engine can read the whole file.",
     "改訂ファイル全体が読めることを確かめ、フォント名、版の上限、テーブル数、改訂後の大きさを"
     "表示します。"},
    {ToolText::ApplySummary,
     "Revise one font with one revision file into OUT, without touching FONT. The exit code is "
     "the engine's status.",
     "1 つのフォントを 1 つの改訂ファイルで改訂し、OUT に書きます。FONT は変更しません。"
     "終了コードはエンジンの結果です。"},
    {ToolText::SearchSummary,
     "List the installed fonts that can be revised, one path a line, in the order found. "
     "Without ROOT every fixed drive is searched.",
     "改訂できるインストール済みフォントを、見つかった順に 1 行に 1 つ表示します。"
     "ROOT がなければ、すべての固定ドライブを検索します。"},
    // The rights a change of installed fonts needs, and what an exact copy
    // keeps, in the terms of the system the tool is built for.
#ifdef _WIN32
    {ToolText::ReviseSummary,
     "Do the wizard's whole job without a window: check the system and the rights, search "
     "every fixed drive (or only ROOT...), list the fonts found and revise them one after the "
     "other; a font that fails is named with its reason and the others are still revised "
     "(exit 24). Needs administrator rights, except for --dry-run.",
     "ウィザードの仕事をウィンドウなしで行います: システムと権限を確認し、すべての固定ドライブ "
     "(または ROOT だけ) を検索し、見つかったフォントを表示して順に改訂します。失敗したフォントは"
     "理由を表示し、その他のフォントは改訂を続けます (終了コード 24)。--dry-run "
     "以外は 管理者権限が必要です。"},
#else
    {ToolText::ReviseSummary,
     "Do the wizard's whole job without a window: check the system and the rights, search "
     "every fixed drive (or only ROOT...), list the fonts found and revise them one after the "
     "other; a font that fails is named with its reason and the others are still revised "
     "(exit 24). Needs root, except for --dry-run.",
     "ウィザードの仕事をウィンドウなしで行います: システムと権限を確認し、すべての固定ドライブ "
     "(または ROOT だけ) を検索し、見つかったフォントを表示して順に改訂します。失敗したフォントは"
     "理由を表示し、その他のフォントは改訂を続けます (終了コード 24)。--dry-run "
     "以外は root 権限が必要です。"},
#endif
    {ToolText::BuildCommandSummary,
     "Make the revision file that turns the installed font OLD into the revised font NEW. The "
     "file is written only after the engine has turned OLD into NEW with it.",
     "インストール済みのフォント OLD を改訂後のフォント NEW にする改訂ファイルを作ります。"
     "エンジンがそれで OLD を NEW にできたときだけ書きます。"},
#ifdef _WIN32
    {ToolText::RestoreSummary,
     "Put back the fonts that revise --backup DIR kept, each replacing the installed font "
     "atomically with its bytes, attributes and times. Needs administrator rights. Of the "
     "copies of one font (one per run), the earliest, its original, is put back.",
     "revise --backup DIR が残したフォントを元に戻します。各フォントは、内容、属性、時刻"
     "ごと、一度に置き換えます。管理者権限が必要です。"
     "1 つのフォントにコピーが複数 (実行ごとに 1 つ) あるときは、最初のもの (元のフォント) を戻します。"},
#else
    {ToolText::RestoreSummary,
     "Put back the fonts that revise --backup DIR kept, each replacing the installed font "
     "atomically with its bytes, mode, owner and times. Needs root. Of the copies of one "
     "font (one per run), the earliest, its original, is put back.",
     "revise --backup DIR が残したフォントを元に戻します。各フォントは、内容、モード、所有者、時刻"
     "ごと、一度に置き換えます。root 権限が必要です。"
     "1 つのフォントにコピーが複数 (実行ごとに 1 つ) あるときは、最初のもの (元のフォント) を戻します。"},
#endif
    {ToolText::AlreadyRevisedNotRewritten, "already revised, not rewritten: ", "改訂済みのため書き換えていません: "},
    {ToolText::DryRunAlreadyRevised,
     "    already revised: the revised font equals the installed font; it would not be rewritten\n",
     "    改訂済みです: 改訂後のフォントがインストール済みのフォントと同じなので、書き換えません\n"},
    {ToolText::NothingNeededRevision,
     "Every font found is already revised; no installed font was changed.\n",
     "見つかったフォントはすべて改訂済みです。インストール済みのフォントは変更していません。\n"},
    {ToolText::NothingLeftToRevise,
     "Nothing left to do: no installed font needs the revision (every one found is revised already, or none was found).\n",
     "改訂の必要なフォントはありません。見つかったフォントはすべて改訂済みか、フォントが見つかりませんでした。\n"},
    {ToolText::BuildFontNamesDiffer,
     "OLD and NEW are different fonts: the fifth name record of OLD reads '%s', that of NEW '%s'",
     "OLD と NEW は別のフォントです: OLD の 5 番目の名前レコードは '%s'、NEW のは '%s' です"},
    {ToolText::BuildNewNotAboveLimit,
     "NEW's fontRevision %s is not above the limit %s: revise would apply the revision again "
     "to the revised font on every run",
     "NEW の fontRevision %s が上限 %s を超えていません: revise は改訂後のフォントにも"
     "実行のたびに改訂を当て直します"},
    {ToolText::BuildForceHint, " (--force builds it anyway)", "（--force を付けると作ります）"},
    {ToolText::ForceOptionHelp, "build even a revision that would never settle",
     "何度も当て直される改訂ファイルでも作ります"},
    {ToolText::ExcludeOptionHelp, "leave out folders matching PATTERN (repeatable)",
     "PATTERN に合うフォルダを除きます（複数可）"},
    {ToolText::OneFileSystemOptionHelp, "walk each ROOT on its own file system only",
     "各 ROOT を、そのファイルシステムの中だけで検索します"},
    {ToolText::VerboseOptionHelp, "also list folders left out and links not followed",
     "除いたフォルダと、たどらなかったリンクも表示します"},
    {ToolText::ExcludeNeedsPattern, "--exclude needs a folder pattern", "--exclude にはフォルダのパターンが必要です"},
    {ToolText::OneFileSystemNeedsRoot,
     "--one-file-system needs a ROOT: without one every fixed drive is searched, each on its own file system",
     "--one-file-system には ROOT が必要です: ROOT がなければ、固定ドライブをそれぞれのファイルシステムの中で検索します"},
    {ToolText::RootIsLink,
     "'%s' is a symbolic link (to '%s'): give the folder itself; the search follows no link",
     "'%s' はシンボリックリンクです（リンク先 '%s'）: フォルダそのものを指定してください。検索はリンクをたどりません"},
    {ToolText::ScopeEveryDrive, "searching every fixed drive\n", "すべての固定ドライブを検索します\n"},
    {ToolText::ScopeRoots, "searching ", "検索するフォルダ: "},
    {ToolText::ScopeOneFileSystem, "  each on its own file system only\n", "  それぞれのファイルシステムの中だけ\n"},
    {ToolText::ScopeFixedMounts,
     "  with the fixed drives mounted below them\n",
     "  その下にマウントされた固定ドライブも含む\n"},
    {ToolText::ScopeExcluding, "leaving out folders matching ", "除くフォルダのパターン: "},
    {ToolText::LeftOutByPattern, "left out: %s (--exclude '%s')\n", "除きました: %s（--exclude '%s'）\n"},
    {ToolText::LeftOutOtherFileSystem,
     "left out: %s (another file system, --one-file-system)\n",
     "除きました: %s（別のファイルシステム、--one-file-system）\n"},
    {ToolText::LinkNotFollowed,
     "symbolic link not followed: %s\n",
     "シンボリックリンクはたどりません: %s\n"},
#ifdef _WIN32
    {ToolText::RestoreRightsRefusal,
     "putting fonts back needs administrator rights: run it from a command prompt started as "
     "Administrator; nothing was put back",
     "フォントを元に戻すには管理者権限が必要です。管理者として開いたコマンドプロンプトから実行してください。"
     "何も戻していません"},
#else
    {ToolText::RestoreRightsRefusal,
     "putting fonts back needs root: run it as root (sudo kanafix-tool restore ...); nothing was put back",
     "フォントを元に戻すには root 権限が必要です。root で実行してください (sudo kanafix-tool restore ...)。"
     "何も戻していません"},
#endif
    {ToolText::BackupFolderNotListed,
     "the backup folder cannot be read (its contents cannot be listed)",
     "バックアップフォルダを読み込めません（中身を一覧できません）"},
    {ToolText::ExitStatusHeading, "Exit status:\n", "終了コード:\n"},
    {ToolText::ExitSuccess, "success", "成功"},
    {ToolText::ExitFontUnusable,
     "an installed font is unusable or does not fit its revision file (inspect, probe, build: "
     "the file cannot be used)",
     "インストール済みフォントが使えないか、改訂ファイルに合いません (inspect、probe、build: "
     "ファイルが使えません)"},
    {ToolText::ExitNotInstalled,
     "the revised font was not made, installed or verified, or its backup was not made "
     "(restore: a font was not put back)",
     "改訂したフォントを作成、インストール、検証できなかったか、写しを残せませんでした "
     "(restore: 元に戻せないフォントがありました)"},
    {ToolText::ExitChecksumMismatch,
     "inspect: a stored checksum or head.checkSumAdjustment does not match",
     "inspect: 記録されたチェックサムか head.checkSumAdjustment が一致しません"},
    {ToolText::ExitStopped, "stopped (Ctrl-C, or a stop or hang-up signal)", "中止しました (Ctrl-C、終了またはハングアップのシグナル)"},
    {ToolText::ExitRevisionUnreadable, "a revision file cannot be read", "改訂ファイルを読めません"},
    {ToolText::ExitNoNameTable,
     "a revision file makes a font without a usable name table",
     "改訂ファイルから使える name テーブルのないフォントができます"},
    {ToolText::ExitNoHeadTable,
     "a revision file makes a font without a usable head table",
     "改訂ファイルから使える head テーブルのないフォントができます"},
    {ToolText::ExitVersionQueryFailed, "the version query failed", "バージョンを取得できませんでした"},
    {ToolText::ExitUnsupportedSystem, "unsupported system", "対応していないシステムです"},
    {ToolText::ExitNoRights, "no administrator rights", "管理者権限がありません"},
    {ToolText::ExitNoRevisionFiles, "no revision file", "改訂ファイルがありません"},
    {ToolText::ExitNoFontsFound,
     "restore: DIR's record lists no kept font",
     "restore: DIR の記録に残したフォントがありません"},
    {ToolText::ExitNotConfirmed, "not confirmed", "確認されませんでした"},
    {ToolText::ExitAnotherRun,
     "another run (the wizard or revise) is in progress",
     "別の実行 (ウィザードか revise) が進行中です"},
    {ToolText::ExitUnreadableCandidates,
     "every font found was revised, but some candidates, folders or revision files could not be read",
     "見つかったフォントはすべて改訂しましたが、読めない候補、フォルダ、改訂ファイルがありました"},
    {ToolText::ExitSkippedFonts,
     "revise: some fonts found were skipped because they changed after the search; run it again",
     "revise: 検索の後に変わったため飛ばしたフォントがあります。もう一度実行してください"},
    {ToolText::ExitUsage, "wrong arguments", "引数が正しくありません"},
    {ToolText::StandardOutputIsTerminal,
     "standard output is a terminal: redirect it to a file or pipe to get the font",
     "標準出力が端末です。フォントを受け取るには、ファイルかパイプにつないでください"},
    {ToolText::JsonAndFontOnStandardOutput,
     "--json and -o - cannot both write to standard output",
     "--json と -o - の両方を標準出力に書くことはできません"},
    {ToolText::BackupNotFolder, "not a folder", "フォルダではありません"},
    {ToolText::BackupNotWritable, "cannot write there", "書き込めません"},
    {ToolText::CheckSumAdjustmentMismatch,
     "head.checkSumAdjustment does not match: stored %s, computed %s",
     "head.checkSumAdjustment が一致しません: 記録 %s、計算 %s"},
    // The host folder's signed manifest: refusals, reasons, seal and verify.
    {ToolText::FaultNotAsSigned,
     "it is not the revision file the host folder's signed manifest lists",
     "ホストフォルダの署名付きマニフェストにある改訂ファイルではありません"},
    {ToolText::FaultResultNotAsSigned,
     "a table of the revised font is not the one the signed manifest pins (the installed copy does not fit)",
     "改訂後のフォントのテーブルが署名付きマニフェストの値と違います (インストール済みのフォントが合いません)"},
    {ToolText::HostRefused,
     "the host folder is refused, and none of its revision files is used: '%s': %s",
     "ホストフォルダを拒否しました。その改訂ファイルは使いません: '%s': %s"},
    {ToolText::HostNotVerified,
     "the host folder '%s' has no signed manifest: its revision files are not verified",
     "ホストフォルダ '%s' に署名付きマニフェストがありません。改訂ファイルは検証されていません"},
    {ToolText::HostManifestRequired,
     "this build takes only a signed host folder, and there is no manifest",
     "この版は署名付きのホストフォルダだけを使いますが、マニフェストがありません"},
    {ToolText::HostManifestUnreadable,
     "the manifest cannot be read",
     "マニフェストを読み込めません"},
    {ToolText::HostManifestMalformed,
     "the manifest is malformed at line %zu",
     "マニフェストの %zu 行目が不正です"},
    {ToolText::HostSignatureMissing,
     "the manifest has no signature file beside it",
     "マニフェストの署名ファイルがありません"},
    {ToolText::HostSignatureUnreadable,
     "the signature cannot be read",
     "署名を読み込めません"},
    {ToolText::HostSignatureMalformed,
     "it is not a DER ECDSA signature",
     "DER 形式の ECDSA 署名ではありません"},
    {ToolText::HostUnknownKey,
     "the manifest is signed by a key this build does not trust",
     "マニフェストはこの版が信頼しない鍵で署名されています"},
    {ToolText::HostBadSignature,
     "the signature does not match the manifest",
     "署名がマニフェストと一致しません"},
    {ToolText::HostCryptoUnavailable,
     "the system's cryptography could not be used",
     "システムの暗号機能を使えません"},
    {ToolText::RevisionFileLeftOut,
     "revision file left out: '%s': %s",
     "改訂ファイルを除外しました: '%s': %s"},
    {ToolText::FileNotListed,
     "it is not listed in the signed manifest",
     "署名付きマニフェストに載っていません"},
    {ToolText::FileLengthDiffers,
     "its length differs from the signed manifest's",
     "長さが署名付きマニフェストと違います"},
    {ToolText::FileDigestDiffers,
     "its SHA-256 differs from the signed manifest's",
     "SHA-256 が署名付きマニフェストと違います"},
    {ToolText::FileHeaderDiffers,
     "its font name or version limit differ from the signed manifest's",
     "フォント名かバージョン上限が署名付きマニフェストと違います"},
    {ToolText::FileHashUnavailable,
     "the system's SHA-256 could not be used",
     "システムの SHA-256 を使えません"},
    {ToolText::FileMissing,
     "listed in the signed manifest, but missing or unreadable",
     "署名付きマニフェストに載っていますが、ないか読み込めません"},
    {ToolText::VerifyFileGood,
     "verified",
     "検証済み"},
    {ToolText::VerifyFolderSigned,
     "'%s': verified: signed by key %s (%s)\n",
     "'%s': 検証済み: 鍵 %s (%s) で署名されています\n"},
    {ToolText::VerifyFileLine,
     "  %s: %s\n",
     "  %s: %s\n"},
    {ToolText::VerifyAllGood,
     "%zu revision files verified\n",
     "%zu 個の改訂ファイルを検証しました\n"},
    {ToolText::VerifySomeBad,
     "%zu of %zu listed revision files verified; the others are not used\n",
     "載っている %2$zu 個の改訂ファイルのうち %1$zu 個を検証しました。残りは使いません\n"},
    {ToolText::TrustedKeysHeading,
     "Trusted keys for host folders:\n",
     "ホストフォルダの信頼する鍵:\n"},
    {ToolText::TrustedKeyLine,
     "  %s (SHA-256 of the key: %s)\n",
     "  %s (鍵の SHA-256: %s)\n"},
    {ToolText::OnlySampleKeyTrusted,
     "This build trusts only the bundled sample's test key: not for release.\n",
     "この版は同梱サンプルのテスト鍵だけを信頼します。配布用ではありません。\n"},
    {ToolText::SignedHostRequiredLine,
     "A host folder without a signed manifest is refused.\n",
     "署名付きマニフェストのないホストフォルダは拒否します。\n"},
    {ToolText::SealNeedsKeyAndFonts,
     "give the key with --key and the revised fonts with --fonts",
     "--key で鍵を、--fonts で改訂後のフォントを指定してください"},
    {ToolText::GiveOneHostFolder,
     "give one host folder",
     "ホストフォルダを一つ指定してください"},
    {ToolText::SealKeyUnusable,
     "'%s' is not a P-256 private key in PEM (without a pass phrase)",
     "'%s' は PEM 形式の P-256 秘密鍵 (パスフレーズなし) ではありません"},
    {ToolText::SealFontUnusable,
     "cannot use the revised font '%s' for '%s': %s",
     "'%2$s' の改訂後のフォント '%1$s' を使えません: %3$s"},
    {ToolText::SealFontLengthDiffers,
     "its length is not the newFontLength of the revision file",
     "長さが改訂ファイルの newFontLength と違います"},
    {ToolText::SealFontNotCff,
     "it is not a CFF OpenType font",
     "CFF の OpenType フォントではありません"},
    {ToolText::SealRevisionUnusable,
     "cannot use the revision file '%s': %s",
     "改訂ファイル '%s' を使えません: %s"},
    {ToolText::SealWritten,
     "sealed %zu revision files: '%s' and '%s'\n",
     "%zu 個の改訂ファイルを封印しました: '%s' と '%s'\n"},
    {ToolText::SealNotAvailable,
     "this build cannot sign (only the Linux build signs)",
     "この版は署名できません (署名は Linux 版だけです)"},
    {ToolText::SealKeyOptionHelp,
     "the vendor's private P-256 key (PEM) to sign with; with --unsigned, its public key",
     "署名に使う配布元の P-256 秘密鍵 (PEM)。--unsigned のときはその公開鍵"},
    {ToolText::SealFontsOptionHelp,
     "the folder of the revised fonts, each named as the fonts it revises",
     "改訂後のフォントのフォルダ (改訂する対象と同じ名前)"},
    {ToolText::ManifestOptionHelp,
     "check REVISION and the result against this signed manifest (its signature beside it)",
     "REVISION と結果をこの署名付きマニフェスト (署名はその隣) で検査する"},
    {ToolText::SealSummary,
     "Write the signed manifest of the host folder HOSTDIR: every revision file in it, pinned with the tables of the revised font of the same name in --fonts DIR, signed with the private key --key. A vendor tool; only the Linux build signs.",
     "ホストフォルダ HOSTDIR の署名付きマニフェストを書きます。中の改訂ファイルごとに、--fonts DIR にある同じ名前の改訂後のフォントのテーブルを記録し、--key の秘密鍵で署名します。配布元のためのコマンドで、署名は Linux 版だけです。"},
    {ToolText::VerifySummary,
     "Check the host folder's manifest and signature against the keys this build trusts, and every revision file against the manifest. No font is touched.",
     "ホストフォルダのマニフェストと署名をこの版が信頼する鍵で、各改訂ファイルをマニフェストで検査します。フォントには触れません。"},
    {ToolText::HostNotSigned,
     "the host folder '%s' has no manifest (%s)",
     "ホストフォルダ '%s' にマニフェスト (%s) がありません"},
    {ToolText::DryRunSigned,
     "    the revision file is the one the signed manifest lists, and the revised font's tables are the pinned ones\n",
     "    改訂ファイルは署名付きマニフェストのとおりで、改訂後のフォントのテーブルも記録された値と一致します\n"},
    {ToolText::SealEmptyFontName, "its font name is empty, which a manifest cannot list",
     "フォント名が空で、マニフェストに記録できません"},
    {ToolText::ExitHostRefused,
     "the host folder's manifest or signature was refused, or its release is older than the one applied on this machine, or it expired",
     "ホストフォルダのマニフェストか署名を受け入れませんでした (このマシンで適用済みのものより古いリリース、または期限切れを含む)"},
    {ToolText::HostExpired,
     "the signed manifest expired on %s",
     "署名付きマニフェストは %s に期限が切れました"},
    {ToolText::HostOlderRelease,
     "release %s is older than release %s applied on this machine",
     "リリース %s は、このマシンで適用済みのリリース %s より古いものです"},
    {ToolText::HostStateUnreadable,
     "the record of the release applied on this machine ('%s') cannot be read: %s",
     "このマシンで適用済みのリリースの記録 ('%s') を読み込めません: %s"},
    {ToolText::ReleaseNotRecorded,
     "release %s was applied, but could not be recorded in '%s': %s",
     "リリース %s を適用しましたが、'%s' に記録できませんでした: %s"},
    {ToolText::VerifyRelease,
     "  release %s, expires after %s (UTC); release applied on this machine: %s\n",
     "  リリース %s、%s (UTC) の翌日に期限切れ。このマシンで適用済みのリリース: %s\n"},
    {ToolText::NoReleaseApplied,
     "none",
     "なし"},
    {ToolText::AllowOlderReleaseOptionHelp,
     "take a signed host folder of an older release than the one applied on this machine, and record it as applied (an administrator's deliberate return to it)",
     "このマシンで適用済みのリリースより古い署名付きホストフォルダを使い、適用済みとして記録する (管理者が意図して戻すとき)"},
    {ToolText::SealReleaseOptionHelp,
     "the release number to sign: 1 or more, higher than every earlier release",
     "署名するリリース番号: 1 以上で、以前のどのリリースよりも大きい番号"},
    {ToolText::SealExpiresOptionHelp,
     "the last day (UTC) on which the folder may be used",
     "フォルダを使える最後の日 (UTC)"},
    {ToolText::SealNeedsReleaseAndExpires,
     "give the release number with --release N (1 to 999999999999999999) and the last day of use with --expires YYYY-MM-DD (today or later, UTC)",
     "--release N でリリース番号 (1 から 999999999999999999) を、--expires YYYY-MM-DD で使える最後の日 (今日以降、UTC) を指定してください"},
    {ToolText::ExitHostFileProblem,
     "a revision file of the signed host folder is missing, unreadable or not as its manifest lists it",
     "署名付きホストフォルダの改訂ファイルがないか、読み込めないか、マニフェストのとおりではありません"},
    // A found font that failed while the run went on, and why; what a run
    // could not read.
    {ToolText::FaultFontNotUsable,
     "the font's table directory or one of its tables cannot be used",
     "フォントのテーブルディレクトリかテーブルのどれかを使えません"},
    {ToolText::FaultNoSerialStrings,
     "the font's name table lacks the record 13 (serial number) strings",
     "フォントの name テーブルにレコード 13 (シリアル番号) の文字列がありません"},
    {ToolText::InstalledFontDoesNotFit,
     "The installed font (%s) does not fit its revision file: %s.",
     "改訂元ファイル(%s)が改訂ファイルに合いません: %s。"},
    {ToolText::ExitFontsFailed,
     "revise: some fonts found failed and were left as they were; the others were revised",
     "revise: 失敗したフォントがありました (変更していません)。その他のフォントは改訂しました"},
    {ToolText::HostFolderUnreadable, "cannot read the host folder '%s': %s", "ホストフォルダ '%s' を読み込めません: %s"},
    {ToolText::HostKeyIdClause, " (key %s)", " (鍵 %s)"},
    {ToolText::HostTestKeyNotTrusted,
     "the manifest is signed with the public test key, which this build does not trust",
     "マニフェストは公開のテスト鍵で署名されていますが、この版はその鍵を信頼しません"},
    {ToolText::HostSignedWithTestKey,
     "the host folder '%s' is signed with the public test key: not verified (key %s, %s)",
     "ホストフォルダ '%s' は公開のテスト鍵で署名されています。検証されていません (鍵 %s、%s)"},
    {ToolText::VerifyFolderTestKey,
     "'%s': signed with the public test key: not verified (key %s, %s)\n",
     "'%s': 公開のテスト鍵で署名されています。検証されていません (鍵 %s、%s)\n"},
    {ToolText::VerifyFileTestKey,
     "as signed with the public test key",
     "公開のテスト鍵での署名のとおり"},
    {ToolText::TestBuildLine,
     "Test build: not for release.\n",
     "テスト版: 配布用ではありません。\n"},
    {ToolText::TestKeyMark, " (the public test key)", " (公開のテスト鍵)"},
    {ToolText::SealOldFontsOptionHelp,
     "the folder of the fonts each revision file revises: each is revised, and the result must match --fonts",
     "各改訂ファイルが改訂する元のフォントのフォルダ。改訂した結果が --fonts と一致する必要があります"},
    {ToolText::SealUnsignedOptionHelp,
     "write only the manifest, for signing elsewhere (openssl dgst -sha256 -sign)",
     "マニフェストだけを書く (別の場所で openssl dgst -sha256 -sign で署名する)"},
    {ToolText::SealOldFontUnusable,
     "cannot use the font '%s' that '%s' revises: %s",
     "'%2$s' が改訂するフォント '%1$s' を使えません: %3$s"},
    {ToolText::SealRevisionDoesNotApply,
     "the revision file does not apply to it (engine status %d)",
     "改訂ファイルを適用できません (状態 %d)"},
    {ToolText::SealTableDiffers,
     "its table '%s' (or the set of its tables) is not what the revision file makes from '%s'",
     "テーブル '%s' (またはテーブルの組) が、改訂ファイルで '%s' から作られるものと違います"},
    {ToolText::SealLengthDiffers,
     "its length is not that of the font the revision file makes from '%s'",
     "長さが、改訂ファイルで '%s' から作られるフォントと違います"},
    {ToolText::SealWrittenUnsigned,
     "sealed %zu revision files: '%s' (unsigned: sign it with the key it names, into '%s')\n",
     "%zu 個の改訂ファイルを封印しました: '%s' (未署名。記載の鍵で署名し、'%s' に置いてください)\n"},
    {ToolText::SealPublicKeyUnusable,
     "'%s' is not a P-256 public key in PEM (with --unsigned, --key names the public key)",
     "'%s' は PEM 形式の P-256 公開鍵ではありません (--unsigned のとき、--key には公開鍵を指定します)"},
    {ToolText::ExitOutputFailed, "output could not be written (standard output or error)",
     "出力を書き込めませんでした (標準出力または標準エラー出力)"},
    {ToolText::OutputNotWritten, "kanafix-tool: the output could not be written\n",
     "kanafix-tool: 出力を書き込めませんでした\n"},
    {ToolText::SearchStoppedPartial, "search: stopped before the search ended; the list is partial",
     "search: 検索の途中で中止しました。一覧は一部だけです"},
};

// Tells whether entry i carries the id with the value i, for the whole table. It has to be
// constexpr, as kMessages is, to be usable in the static assert below; it costs nothing at run
// time. The comparison finds swapped, doubled and left-out entries alike. If the entries for 5 and
// 6 changed places, index 5 would hold id 6 and the result would be false; if entry 5 stood twice,
// index 6 would hold id 5.
constexpr bool InIdOrder() {
    // Runs over the entries present, not up to End, so a table whose last entries are missing
    // still passes here; the count assert covers that case.
    for (size_t i = 0; i < std::size(kMessages); ++i) {
        if (static_cast<size_t>(kMessages[i].id) != i) {
            return false;
        }
    }
    // Reached when the ids are exactly 0 to the table's size less one, each once. This also
    // requires the first enumerator of ToolText to be 0 and its values to have no gaps.
    return true;
}
// End is no message of its own: as the enumerator after the last one, its value is the number of
// messages. The count alone would accept a table with one entry left out and another doubled,
// which is why the order is checked as well.
static_assert(std::size(kMessages) == static_cast<size_t>(ToolText::End), "one entry per message");
// Together with the count this makes the id a valid index. Without it, an entry put in at the
// wrong place would compile and shift the messages after it, so that the tool would show the text
// of a neighbouring id.
static_assert(InIdOrder(), "entries in the order of ToolText");

}  // namespace

// Returns a pointer to a literal, which stays valid for the whole run and must be neither changed
// nor freed. The result is a format, not a finished message, for the entries with conversions.
// BuildSummary, for one, expects a string, a size_t, a string, a uint32_t and two ints; its
// "0x%08" PRIX32 prints the version limit 163840 as 0x00028000. Passing other types, or the same
// ones in another order, does not fit the text.
const char* ToolMessage(ToolText id, Language language) {
    // An enumeration does not convert to an index by itself. A negative value, possible through a
    // cast, becomes a huge size_t and fails the range check too, so one comparison covers both
    // ends.
    const auto index = static_cast<size_t>(id);
    // Catches End, whose value equals the table's size, and any value cast from outside the
    // enumeration. The empty text it gets keeps the result non-null, so a caller can print or
    // format it without a test of its own.
    if (index >= std::size(kMessages)) {
        return "";
    }
    // Any language other than Japanese gets the English text, so a language added to the
    // enumeration would show English until the table and this choice are extended.
    return language == Language::Japanese ? kMessages[index].japanese : kMessages[index].english;
}

}  // namespace kanafix::texts
