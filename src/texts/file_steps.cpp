#include "texts/file_steps.h"

namespace kanafix::texts {
namespace {

struct Words {
    std::string_view english;
    const char* japanese;
};

constexpr Words kSteps[] = {
    {"open the font's folder", "フォントのフォルダを開く"},
    {"open the font file", "フォントファイルを開く"},
    {"open the waiting font file", "再起動待ちのフォントファイルを開く"},
    {"open the temporary folder", "一時フォルダを開く"},
    {"create the new font file", "新しいフォントファイルを作る"},
    {"copy the font's extended attributes", "フォントの拡張属性を写す"},
    {"give the new font file the font's owner and mode", "新しいフォントファイルに所有者と権限を設定する"},
    {"write the new font file", "新しいフォントファイルに書き込む"},
    {"flush the new font file", "新しいフォントファイルをディスクに書き出す"},
    {"read back the new font file", "新しいフォントファイルを読み返す"},
    {"verify the new font file", "新しいフォントファイルを検証する"},
    {"set the new font file's times", "新しいフォントファイルの日時を設定する"},
    {"link the new font file", "新しいフォントファイルをリンクする"},
    {"replace the font file", "フォントファイルを置き換える"},
    {"take the run lock", "実行ロックを取る"},
};

constexpr Words kReasons[] = {
    {"the font file was replaced since it was read", "読み込んだ後にフォントファイルが置き換えられました"},
    {"the font file is read-only", "フォントファイルが読み取り専用です"},
    {"not a regular file (a folder, link or device)", "通常のファイルではありません（フォルダ、リンクまたはデバイス）"},
    {"the file is reached by another path than the one found", "見つけたパスとは別のパスのファイルです"},
    {"the folder is reached by another path than its own (a link)", "フォルダが別のパスにあります（リンク）"},
    {"the folder is no longer the one the search found", "フォルダが検索で見つけたものではなくなりました"},
};

template <size_t N>
const char* Find(std::string_view english, const Words (&table)[N]) {
    for (const Words& words : table) {
        if (words.english == english) {
            return words.japanese;
        }
    }
    return nullptr;
}

}  // namespace

const char* JapaneseFileStep(std::string_view english) {
    return Find(english, kSteps);
}

const char* JapaneseFileReason(std::string_view english) {
    return Find(english, kReasons);
}

}  // namespace kanafix::texts
