/*
 * Looks up the wording for a fault met while a revision file is made from two fonts. One constant
 * table holds a row for each kind, English first and Japanese second, and the single lookup
 * function picks the row by kind and the column by language. What comes back is still a template:
 * its holes are numbered, and the caller fills them with the labels, tag, name and numbers that
 * belong to the fault. The order of the rows, the order of the enum and the meaning of the hole
 * numbers have to stay in step.
 */
#include "texts/build_faults.h"

#include "texts/worded_table.h"

namespace kanafix::texts {
namespace {

// In the order of BuildFaultKind; the arguments as build_faults.h lists them.
constexpr Worded<BuildFaultKind> kFaults[] = {
    {BuildFaultKind::None, "", ""},
    {BuildFaultKind::FontTooLarge,
     "%1$s: too large (%5$zu bytes; a revised font must stay below 2 GiB)",
     "%1$s: 大きすぎます (%5$zu バイト。改訂後のフォントは 2 GiB 未満でなければなりません)"},
    {BuildFaultKind::FontTooShort,
     "%1$s: too short to be a font (%5$zu bytes)",
     "%1$s: フォントとしては短すぎます (%5$zu バイト)"},
    {BuildFaultKind::TrueTypeFont,
     "%1$s: a TrueType font; only CFF OpenType fonts ('OTTO') can be revised",
     "%1$s: TrueType フォントです。改訂できるのは CFF の OpenType フォント ('OTTO') だけです"},
    {BuildFaultKind::NotCffFont,
     "%1$s: not a CFF OpenType font (signature '%3$s' instead of 'OTTO')",
     "%1$s: CFF の OpenType フォントではありません (シグネチャが 'OTTO' ではなく '%3$s' です)"},
    {BuildFaultKind::DirectoryPastEnd,
     "%1$s: the table directory (%5$u tables) runs past the end of the file",
     "%1$s: テーブルディレクトリ (%5$u 個のテーブル) がファイルの終わりを越えています"},
    {BuildFaultKind::UnknownTable,
     "%1$s: table '%3$s' is not one of the tables a revision can carry "
     "(BASE, CFF, GPOS, GSUB, OS/2, VORG, cmap, head, hhea, hmtx, maxp, name, post, vhea, vmtx)",
     "%1$s: テーブル '%3$s' は改訂で扱えるテーブル "
     "(BASE、CFF、GPOS、GSUB、OS/2、VORG、cmap、head、hhea、hmtx、maxp、name、post、vhea、vmtx) "
     "のどれでもありません"},
    {BuildFaultKind::TableTwice,
     "%1$s: table '%3$s' appears twice in the directory",
     "%1$s: テーブル '%3$s' がディレクトリに 2 回現れます"},
    {BuildFaultKind::TablePastEnd,
     "%1$s: table '%3$s' runs past the end of the file",
     "%1$s: テーブル '%3$s' がファイルの終わりを越えています"},
    {BuildFaultKind::TableCountsDiffer,
     "%1$s has %5$zu tables, %2$s has %6$zu; both fonts must have the same tables",
     "%1$s のテーブルは %5$zu 個、%2$s のテーブルは %6$zu 個です。2 つのフォントは同じテーブルを持たなければなりません"},
    {BuildFaultKind::TableMissing,
     "%1$s has table '%3$s', which %2$s lacks; both fonts must have the same tables",
     "%1$s にはテーブル '%3$s' がありますが、%2$s にはありません。2 つのフォントは同じテーブルを持たなければなりません"},
    {BuildFaultKind::OffsetTablesDiffer,
     "%1$s: the offset table (searchRange %5$u, entrySelector %6$u, rangeShift %7$u) differs from "
     "that of %2$s (%8$u, %9$u, %10$u); the revised font keeps the installed font's",
     "%1$s: オフセットテーブル (searchRange %5$u、entrySelector %6$u、rangeShift %7$u) が %2$s のもの "
     "(%8$u、%9$u、%10$u) と違います。改訂後のフォントはインストール済みのフォントのものを保ちます"},
    {BuildFaultKind::TableMisaligned,
     "%1$s: table '%3$s' starts at offset %5$u, not on a 4-byte boundary; a revised font keeps "
     "every table on one",
     "%1$s: テーブル '%3$s' がオフセット %5$u から始まり、4 バイト境界にありません。"
     "改訂後のフォントではどのテーブルも 4 バイト境界から始まります"},
    {BuildFaultKind::TablesOverlap,
     "%1$s: table '%3$s' (offset %5$u, %6$u bytes) overlaps the directory or another table; a "
     "revised font keeps its tables apart",
     "%1$s: テーブル '%3$s' (オフセット %5$u、%6$u バイト) がディレクトリまたは別のテーブルに重なっています。"
     "改訂後のフォントではテーブルは重なりません"},
    {BuildFaultKind::ChecksumWrong,
     "%1$s: the directory gives table '%3$s' the checksum 0x%5$08X, but its bytes sum to 0x%6$08X",
     "%1$s: ディレクトリ上のテーブル '%3$s' のチェックサムは 0x%5$08X ですが、そのバイトの合計は 0x%6$08X です"},
    {BuildFaultKind::LongZeroTail,
     "%1$s: the file goes on for %5$zu bytes after its last table and that table's padding; a "
     "revised font holds at most %6$u zero bytes there",
     "%1$s: 最後のテーブルとその詰め物の後にファイルが %5$zu バイト続きます。"
     "改訂後のフォントがそこに持てるのは %6$u バイトまでのゼロだけです"},
    {BuildFaultKind::ByteOutsideTables,
     "%1$s: byte %5$zu lies outside every table and is not zero; a revised font holds only zero "
     "bytes there",
     "%1$s: バイト %5$zu がどのテーブルの外にもあり、ゼロではありません。"
     "改訂後のフォントがそこに持てるのはゼロのバイトだけです"},
    {BuildFaultKind::NoNameTable, "%1$s: no name table", "%1$s: name テーブルがありません"},
    {BuildFaultKind::NameTableDamaged,
     "%1$s: the name table is damaged (a record or string runs past its end)",
     "%1$s: name テーブルが壊れています (レコードか文字列がテーブルの終わりを越えています)"},
    {BuildFaultKind::SerialStringTooLong,
     "%1$s: a record 13 string of %5$u bytes; the serial written there holds at most %6$zu",
     "%1$s: レコード 13 の文字列が %5$u バイトあります。そこに書くシリアル番号は %6$zu バイトまでです"},
    {BuildFaultKind::NoHeadTable, "%1$s: no head table", "%1$s: head テーブルがありません"},
    {BuildFaultKind::HeadTableTooShort,
     "%1$s: the head table is too short (%5$u bytes)",
     "%1$s: head テーブルが短すぎます (%5$u バイト)"},
    {BuildFaultKind::NoFifthNameText,
     "%1$s: the name table has no fifth record with a text to take the font name from; give the "
     "name with --name",
     "%1$s: name テーブルにフォント名を取れる文字列の 5 番目のレコードがありません。--name で名前を指定してください"},
    {BuildFaultKind::FontNameEmpty, "the font name is empty", "フォント名が空です"},
    {BuildFaultKind::FontNameTooLong,
     "the font name '%4$s' is %5$zu bytes long; a revision file holds at most %6$zu",
     "フォント名 '%4$s' の長さは %5$zu バイトです。改訂ファイルに入るのは %6$zu バイトまでです"},
    {BuildFaultKind::NoSerialPair,
     "%1$s: the name table lacks the record 13 pair (1,0,0,13) and (3,1,0x409,13) of at most "
     "%5$zu bytes each; the engine revises only fonts that carry one",
     "%1$s: name テーブルに、それぞれ %5$zu バイト以下のレコード 13 の組 (1,0,0,13) と (3,1,0x409,13) "
     "がありません。改訂できるのはこの組を持つフォントだけです"},
    {BuildFaultKind::NoCompleteHead,
     "%1$s: no complete head table",
     "%1$s: 完全な head テーブルがありません"},
    {BuildFaultKind::RevisionCannotBeLaidOut,
     "the revision file cannot be laid out: it would hold more than 255 tables or reach 2 GiB",
     "改訂ファイルを組み立てられません。テーブルが 255 個を超えるか、2 GiB に達します"},
    {BuildFaultKind::NewFontTooLarge,
     "%1$s (%5$zu bytes) is larger than %2$s (%6$zu bytes), the revision file (%7$zu bytes) and "
     "%8$u bytes together; a revised font cannot grow by more than what the revision file carries",
     "%1$s (%5$zu バイト) が、%2$s (%6$zu バイト) と改訂ファイル (%7$zu バイト) と %8$u バイトの合計より大きいです。"
     "改訂後のフォントは改訂ファイルが運ぶ分を超えて大きくなれません"},
    {BuildFaultKind::EngineRefusesRevision,
     "the engine does not accept the revision made from %1$s and %2$s (status %5$d); nothing was "
     "written",
     "%1$s と %2$s から作った改訂をエンジンが受け付けません (状態 %5$d)。何も書き込んでいません"},
    {BuildFaultKind::OffsetTableNotReproduced,
     "the revision made from %1$s would not reproduce %2$s: the offset table differs; nothing was "
     "written",
     "%1$s から作った改訂では %2$s を再現できません: オフセットテーブルが違います。何も書き込んでいません"},
    {BuildFaultKind::DirectoryEntryNotReproduced,
     "the revision made from %1$s would not reproduce %2$s: the directory entry of table '%3$s' "
     "differs; nothing was written",
     "%1$s から作った改訂では %2$s を再現できません: テーブル '%3$s' のディレクトリ項目が違います。"
     "何も書き込んでいません"},
    {BuildFaultKind::TableNotReproduced,
     "the revision made from %1$s would not reproduce %2$s: table '%3$s' (byte %5$zu of the table) "
     "differs; nothing was written",
     "%1$s から作った改訂では %2$s を再現できません: テーブル '%3$s' (テーブルの %5$zu バイト目) が違います。"
     "何も書き込んでいません"},
    {BuildFaultKind::OutsideTablesNotReproduced,
     "the revision made from %1$s would not reproduce %2$s: byte %5$zu outside the tables differs; "
     "nothing was written",
     "%1$s から作った改訂では %2$s を再現できません: テーブルの外のバイト %5$zu が違います。何も書き込んでいません"},
    {BuildFaultKind::LengthNotReproduced,
     "the revision made from %1$s would not reproduce %2$s: the file length (%5$zu instead of "
     "%6$zu bytes) differs; nothing was written",
     "%1$s から作った改訂では %2$s を再現できません: ファイルの長さ (%6$zu バイトではなく %5$zu バイト) "
     "が違います。何も書き込んでいません"},
    {BuildFaultKind::NoMemory,
     "there is not enough memory to compare the two fonts",
     "2 つのフォントを比べるためのメモリが足りません"},
};

// Checked while compiling, so a kind added to the enum without its row, or a row put in another
// place, stops the build instead of pairing a fault with another one's words. None takes a row
// too: it is 0, FontTooLarge is 1, NoMemory is 35, and End is 36, the number of rows needed. The
// texts themselves are outside this check: the limits written out in them (255 tables, 2 GiB, the
// list of table tags) and the option --name stand in both languages, so a change to one of them is
// made twice.
static_assert(InIdOrder(kFaults, BuildFaultKind::End), "one entry per build fault, in the order of BuildFaultKind");

}  // namespace

// The numbered holes let each language put the facts in its own word order. For
// LengthNotReproduced with 90 as argument 5 and 100 as argument 6, English reads "90 instead of
// 100 bytes", while the Japanese text names hole 6 first and hole 5 after it, from the same
// argument list. A text may leave positions out: FontNameTooLong uses 4, 5 and 6, and
// FontNameEmpty uses none. The caller therefore orders its arguments by position, whatever the
// language, and a reworded text must keep the meaning of each number.
const char* BuildFaultText(BuildFaultKind kind, Language language) {
    // The meaning of a number depends on the kind, not on its position alone: hole 5 is a file
    // size for FontTooLarge, a count of tables for DirectoryPastEnd and the engine's status for
    // EngineRefusesRevision. The row of None holds two empty strings, so a result without a fault
    // gives an empty text in either language. End has no row, as it only counts the kinds.
    return WordsOf(kFaults, kind, language);
}

}  // namespace kanafix::texts
