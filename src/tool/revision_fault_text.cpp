/*
 * Maps each revision fault to a phrase in the console's language, which a caller can set into its
 * own message. The phrases have no full stop or line break, and None gives a null pointer, so a
 * caller must test the result before printing it.
 */
#include "tool/revision_fault_text.h"

namespace kanafix::tool {

const char* RevisionFaultText(const Console& console, revise::RevisionFault fault) {
    using revise::RevisionFault;
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new fault that has no text yet.
    switch (fault) {
        case RevisionFault::None:
            return nullptr;
        case RevisionFault::Unreadable:
            return console.Text("it is missing, unreadable or empty", "ファイルがないか、読み込めないか、空です");
        // The sizes and the magic in these texts are typed out in both languages, not taken from
        // constants, so a change of the format must be made here too.
        case RevisionFault::ShorterThanHeader:
            return console.Text("shorter than the 53-byte header", "53 バイトのヘッダより短いです");
        case RevisionFault::WrongMagic:
            return console.Text("it does not start with \"KRVX\"", "\"KRVX\" で始まっていません");
        case RevisionFault::RecordsPastEnd:
            return console.Text("its table records run past the end of the file",
                                "テーブルレコードがファイルの終わりを越えています");
        // "At" counts as well: in a 100-byte file the last byte is at 99, so offset 100 already
        // points at nothing.
        case RevisionFault::PatchOffsetPastEnd:
            return console.Text("a patch offset lies at or past the end of the file",
                                "パッチの位置がファイルの終わり以降を指しています");
        case RevisionFault::PatchPastEnd:
            return console.Text("a patch block runs past the end of the file",
                                "パッチがファイルの終わりを越えています");
        case RevisionFault::TableOutsideFont:
            return console.Text("a table reaches past the end of the revised font",
                                "テーブルが改訂後のフォントの終わりを越えています");
        case RevisionFault::TableOffBoundary:
            return console.Text("a table does not start on a 4-byte boundary",
                                "テーブルが 4 バイト境界から始まっていません");
        case RevisionFault::TablesOverlap:
            return console.Text("a table lies over the directory or another table",
                                "テーブルがディレクトリまたは別のテーブルに重なっています");
        case RevisionFault::TooMuchZeroTail:
            return console.Text("the revised font goes on for more than 64 KiB after its last table",
                                "改訂後のフォントが最後のテーブルの後に 64 KiB を超えて続きます");
        case RevisionFault::NoMemory:
            return console.Text("there is not enough memory to read it", "読み込むためのメモリが足りません");
        case RevisionFault::TableCountDiffers:
            return console.Text("its table count differs from the font's",
                                "テーブル数がフォントのテーブル数と違います");
        case RevisionFault::FontTooShort:
            return console.Text("the revised font is too short for its table directory",
                                "改訂後のフォントがテーブルディレクトリより短いです");
        // The limit is a sum: for a 1000 KiB font and a 200 KiB revision file the text means 1264
        // KiB.
        case RevisionFault::FontTooLarge:
            return console.Text("the revised font would be larger than the font, the revision file and 64 KiB together",
                                "改訂後のフォントが、フォントと改訂ファイルと 64 KiB の合計より大きくなります");
        // Matching counts do not rule this out: three records for three tables still leave a
        // position empty when two of them carry the same one.
        case RevisionFault::SlotMissing:
            return console.Text("no table record carries one of the directory positions",
                                "ディレクトリの位置のどれかに当たるテーブルレコードがありません");
        case RevisionFault::TagNotInstalled:
            return console.Text("it names a table the font does not have",
                                "フォントにないテーブルを指定しています");
        case RevisionFault::TableNamedTwice:
            return console.Text("two table records name the same table",
                                "2 つのテーブルレコードが同じテーブルを指定しています");
        // Unlike PatchPastEnd, which is about the block's place in the revision file, this is
        // about what the patch does to the table.
        case RevisionFault::OperationOutsideTable:
            return console.Text("a patch copies or writes outside its table",
                                "パッチがテーブルの外をコピーまたは書き込みしています");
    }
    // Reached by a value without a case above; without this return the function would end with no
    // value, which is undefined behaviour.
    return console.Text("the revision file cannot be used", "改訂ファイルを使えません");
}

}  // namespace kanafix::tool
