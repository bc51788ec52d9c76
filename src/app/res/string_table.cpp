/*
 * Keeps the texts in one fixed table searched by number; FormatResourceString looks a text up the
 * same way and puts a name in at its placeholder.
 */
#include "app/res/string_table.h"

#include <cstring>

namespace kanafix::app {
namespace {

struct StringResource {
    int id;
    const char* text;
};

const StringResource kStrings[] = {
    {101, "Kanafix のﾊﾞｰｼﾞｮﾝ情報(&A)..."},
    {102, "フォントの改訂を中止します。\r\n\r\n中止する場合は、”はい”ボタン、\r\n中止しない場合は、”いいえ”ボタンを押してください。"},
    {103, "Torivane の改訂を開始します。\r\nよろしいですか？\r\n続ける場合は、”次へ”ボタン。\r\nキャンセルの場合は、”中止”ボタンを押してください。"},
    {104, "検索を中止しますか？"},
    {105, "Torivane の改訂が正常に終了しました。\r\n\r\n改訂したフォントを有効にするために、システムを再起動します。\nよろしいですか？"},
    {106, "フォントの改訂を中止しました。"},
    {107, "改訂対象となるフォントが存在しません。\r\n改訂を中止します。"},
    {108, "改訂対象となるフォントが存在しません。\r\n改訂を開始できません。"},
    {109, "セットアップの初期化でエラーが発生しました。\r\nマシンを再起動後、今一度、改訂プログラムを実行して下さい。\r\n改善されない場合は、弊社サポートまで、ご連絡ください。"},
    {110, "このOSはサポートしていません。\r\n動作環境をご確認下さい。"},
    {111, "現在、ログオンしているユーザの権限では、改訂できません。\r\nAdministrator権限のあるユーザで、ログオンしなおしてください。"},
    {112, "改訂元のフォントが存在しません。\r\n改訂を中止します。"},
    {113, "改訂ファイル(%s)の読み込みに失敗しました。"},
    {114, "改訂元ファイル(%s)の読み込みに失敗しました。"},
    {115, "新しいフォントファイル(%s)の作成に失敗しました。"},
    {116, "Torivane の検索を中止します。\r\n\r\n中止する場合は、”はい”ボタン、\r\n中止しない場合は、”いいえ”ボタンを押してください。"},
};

}  // namespace

const char* LoadResourceString(int id) {
    for (const StringResource& entry : kStrings) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    // An empty literal rather than null, as FormatResourceString builds a std::string straight
    // from the result.
    return "";
}

std::string FormatResourceString(int id, const std::string& argument) {
    const std::string text = LoadResourceString(id);
    const size_t at = text.find("%s");
    if (at == std::string::npos) {
        return text;
    }
    // Only the first %s is replaced, and the argument goes in as it stands, so a percent sign in a
    // file name stays a plain character. Text 113 with "a.otf" starts 改訂ファイル(a.otf).
    return text.substr(0, at) + argument + text.substr(at + 2);
}

}  // namespace kanafix::app
