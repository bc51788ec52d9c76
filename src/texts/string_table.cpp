/*
 * Looks up the wizard's numbered messages in one table and returns them in Japanese or English.
 * StringTableText does the search; the other three functions build on it, two of them filling the
 * hole through FillText and two fixing the language to Japanese. An unknown id gives an empty text
 * all the way through, so a caller never gets null.
 */
#include "texts/string_table.h"

#include "texts/fill.h"

namespace kanafix::texts {
namespace {

// Japanese comes before English, and nothing checks the order. Each text is one literal or several
// adjacent ones that the compiler joins, so a lost comma between the languages would merge them
// and leave `english` null.
struct StringResource {
    int id;
    const char* japanese;
    const char* english;
};

// Searched by id, so the order of the entries is free, but an id must stand once: the first match
// wins. Just 113, 114 and 115 hold a "%s", and both languages need it there, because the same
// argument fills either one.
const StringResource kStrings[] = {
    {101, "Kanafix のﾊﾞｰｼﾞｮﾝ情報(&A)...", "&About Kanafix..."},
    {102, "フォントの改訂を中止します。\r\n\r\n中止する場合は、”はい”ボタン、\r\n中止しない場合は、”いいえ”ボタンを押してください。",
     "The font revision will be stopped.\n\nPress \"Yes\" to stop, \"No\" to go on."},
    {103, "Torivane の改訂を開始します。\r\nよろしいですか？\r\n続ける場合は、”次へ”ボタン。\r\nキャンセルの場合は、”中止”ボタンを押してください。",
     "The revision of Torivane will start.\nPress \"Next\" to go on, \"Stop\" to cancel."},
    {104, "検索を中止しますか？", "Stop the search?"},
    {105, "Torivane の改訂が正常に終了しました。\r\n\r\n改訂したフォントを有効にするために、システムを再起動します。\nよろしいですか？",
     "Torivane was revised.\n\nThe system restarts so that the revised fonts take effect. Restart now?"},
    {106, "フォントの改訂を中止しました。", "The font revision was stopped."},
    {107, "改訂対象となるフォントが存在しません。\r\n改訂を中止します。",
     "No font to revise was found; the revision is stopped."},
    {108, "改訂対象となるフォントが存在しません。\r\n改訂を開始できません。",
     "No font to revise was found; the revision cannot start."},
    {109, "セットアップの初期化でエラーが発生しました。\r\nマシンを再起動後、今一度、改訂プログラムを実行して下さい。\r\n改善されない場合は、弊社サポートまで、ご連絡ください。",
     "Setting up failed. Restart the machine and run the revision again; if that does not help, "
     "contact our support."},
    {110, "このOSはサポートしていません。\r\n動作環境をご確認下さい。",
     "This operating system is not supported. Check the system requirements."},
    {111, "現在、ログオンしているユーザの権限では、改訂できません。\r\nAdministrator権限のあるユーザで、ログオンしなおしてください。",
     "The user logged on has no rights to revise. Log on again as a user with Administrator rights."},
    {112, "改訂元のフォントが存在しません。\r\n改訂を中止します。",
     "No revision file was found; the revision is stopped."},
    {113, "改訂ファイル(%s)の読み込みに失敗しました。", "Reading the revision file (%s) failed."},
    {114, "改訂元ファイル(%s)の読み込みに失敗しました。", "Reading the installed font (%s) failed."},
    {115, "新しいフォントファイル(%s)の作成に失敗しました。", "Making the new font file (%s) failed."},
    {116, "Torivane の検索を中止します。\r\n\r\n中止する場合は、”はい”ボタン、\r\n中止しない場合は、”いいえ”ボタンを押してください。",
     "The search for Torivane will be stopped.\n\nPress \"Yes\" to stop, \"No\" to go on."},
};

}  // namespace

const char* StringTableText(int id, Language language) {
    for (const StringResource& entry : kStrings) {
        if (entry.id == id) {
            return language == Language::Japanese ? entry.japanese : entry.english;
        }
    }
    return "";
}

// For a message without a hole the argument is ignored and the text comes back unchanged.
std::string FormatStringTableText(int id, Language language, const std::string& argument) {
    return FillText(StringTableText(id, language), argument);
}

// Returns a pointer to a literal: it stays good for the whole run and is not to be freed.
const char* LoadResourceString(int id) {
    return StringTableText(id, Language::Japanese);
}

std::string FormatResourceString(int id, const std::string& argument) {
    return FormatStringTableText(id, Language::Japanese, argument);
}

}  // namespace kanafix::texts
