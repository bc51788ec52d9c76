// The wizard's dialog templates: captions, fonts, sizes and styles, and every
// control's id, kind, text, position and size, in dialog units.
#include "app/res/resource.h"
#include "app/res/resources.h"

namespace kanafix::app {

namespace {

using ui::ControlKind;
using ui::ControlTemplate;
using ui::DialogTemplate;
using ui::kNoControlId;
namespace cs = ui::control_style;
namespace ds = ui::dialog_style;

// The full-width letters are part of the face name; spelled with ASCII letters it would be a
// different string for the font lookup.
constexpr char kProportionalGothic[] = "ＭＳ Ｐゴシック";
constexpr char kShellDialogFont[] = "MS Shell Dlg";

// Push buttons and the controls the templates give a tab stop.
constexpr uint32_t kButton = cs::kTabStop;
// The read-only kinds are for Edit controls that the program fills and the user cannot type into.
// The multi-line one serves messages and paths, the single-line one below the percentages.
constexpr uint32_t kReadOnlyMultiLine = cs::kReadOnly | cs::kMultiLine;
constexpr uint32_t kReadOnlySingleLine = cs::kReadOnly;
constexpr uint32_t kProgressBar = cs::kSmooth | cs::kBorder;
// A static control whose text is set at run time and may name a file or font
// path: an "&" in a path is shown as it is, not taken as a mnemonic.
constexpr uint32_t kPathText = cs::kNoPrefix;

using ui::MakeControl;

// Gathers one dialog's frame values and controls into a template. The control list is taken by
// value and moved in, so the builders below can pass a braced list. The size cx by cy is in the
// same dialog units as the positions of the controls, so a smaller dialog needs its controls
// checked against the new edges.
DialogTemplate Dialog(int id, const char* caption, const char* font, int pointSize, int cx, int cy,
                      uint32_t styles, std::vector<ControlTemplate> controls) {
    DialogTemplate dialog;
    dialog.id = id;
    dialog.caption = caption;
    dialog.fontFace = font;
    dialog.pointSize = pointSize;
    dialog.cx = cx;
    dialog.cy = cy;
    dialog.styles = styles;
    dialog.controls = std::move(controls);
    return dialog;
}

DialogTemplate AboutBox() {
    ControlTemplate icon = MakeControl(kNoControlId, ControlKind::Icon, "", 11, 17, 20, 20);
    // MakeControl is given no icon id, so it is set on the finished control before that is put
    // into the list.
    icon.iconId = IDR_MAINFRAME;
    return Dialog(IDD_ABOUTBOX, "Kanafixのﾊﾞｰｼﾞｮﾝ情報", kProportionalGothic, 9, 235, 55,
                  ds::kCaption | ds::kSystemMenu | ds::kModalFrame,
                  {
                      icon,
                      MakeControl(kNoControlId, ControlKind::StaticText, "Kanafix Version 1.0", 40, 10,
                              119, 8, cs::kNoPrefix),
                      MakeControl(kNoControlId, ControlKind::StaticText, "Torivane フォント改訂用", 40,
                              25, 119, 8),
                      MakeControl(1, ControlKind::DefaultPushButton, "OK", 178, 7, 50, 14, kButton),
                  });
}

// The only template with kVisible and kAppWindow. Buttons 1 and 2 carry the numbers Windows uses
// for OK and Cancel, here "run" and "stop". The list ends at 70 + 190 = 260, five units above the
// buttons at 265, so a higher list needs the buttons and the dialog's height moved with it.
DialogTemplate MainDialog() {
    return Dialog(
        IDD_MAIN_DIALOG, "Torivane 改訂プログラム", kProportionalGothic, 9, 443, 300,
        ds::kVisible | ds::kCaption | ds::kSystemMenu | ds::kModalFrame | ds::kAppWindow,
        {
            MakeControl(1, ControlKind::DefaultPushButton, "実行", 210, 265, 115, 20, kButton),
            MakeControl(2, ControlKind::PushButton, "中止", 130, 265, 65, 20, kButton),
            MakeControl(kNoControlId, ControlKind::StaticText,
                    "以下のフォントに対して、改訂を行います。\nよろしいですか？\n\n改訂する場合は、”実行”ボタン、\n中止する場合は、”中止”ボタンを押してください。",
                    20, 10, 405, 45),
            // The found fonts' paths, shortened in the middle when too long.
            MakeControl(IDC_FONT_LIST, ControlKind::ListView, "", 21, 70, 415, 190,
                    cs::kBorder | cs::kTabStop | cs::kPathEllipsis),
        });
}

// The list box only shows the family names: kNoSelection keeps them from being picked, and kSorted
// leaves their order to the control, not to the code that adds them. kNoIntegralHeight keeps the
// height at 147 instead of cutting it to whole rows, so the list ends at 45 + 147 = 192, above the
// question at 205.
DialogTemplate StartDialog() {
    return Dialog(
        IDD_START_DIALOG, "Torivane 改訂プログラム", kProportionalGothic, 9, 255, 305,
        ds::kCaption | ds::kModalFrame | ds::k3DLook,
        {
            MakeControl(1, ControlKind::DefaultPushButton, "次へ", 140, 270, 60, 20, kButton),
            MakeControl(2, ControlKind::PushButton, "中　止", 45, 270, 65, 20, kButton),
            MakeControl(kNoControlId, ControlKind::StaticText,
                    "Torivaneの改訂を開始します。\nよろしいですか？\n\n続ける場合は、”次へ”ボタン、\n中止する場合は、”中止”ボタンを押してください。",
                    15, 205, 220, 45),
            MakeControl(kNoControlId, ControlKind::StaticText, "Torivane に対する改訂プログラムです。",
                    10, 5, 230, 10),
            MakeControl(IDC_FAMILY_LIST, ControlKind::ListBox, "", 10, 45, 235, 147,
                    cs::kSorted | cs::kNoSelection | cs::kNoIntegralHeight | cs::kNotify |
                        cs::kVScroll | cs::kBorder | cs::kTabStop),
            MakeControl(kNoControlId, ControlKind::StaticText,
                    "改訂の対象となるフォントは、以下の書体名のフォントです。", 10, 25, 230, 10),
        });
}

// Left without kVisible, as CProgressDialog::UpdateProgress shows the window at the first report.
// The ids must match those bound in CProgressDialog::DoDataExchange. The stop button has its own
// id instead of 2, so that OnCommand can turn the click into a request that is confirmed later,
// and without kSystemMenu the caption offers no other way to close the window during a run.
DialogTemplate ProgressDialog() {
    return Dialog(
        IDD_PROGRESS_DIALOG, "フォントを改訂中", kShellDialogFont, 8, 427, 166,
        ds::kCaption | ds::kModalFrame | ds::kCentered,
        {
            MakeControl(IDC_LINE_TEXT1, ControlKind::Edit, "", 63, 26, 305, 21, kReadOnlyMultiLine),
            MakeControl(IDC_OVERALL_BAR, ControlKind::ProgressBar, "", 67, 57, 301, 14, kProgressBar),
            MakeControl(IDC_OVERALL_PERCENT, ControlKind::Edit, "", 373, 56, 35, 14, kReadOnlySingleLine),
            MakeControl(kNoControlId, ControlKind::StaticText, "全体の進捗", 17, 61, 40, 8),
            MakeControl(IDC_LINE_TEXT2, ControlKind::Edit, "", 67, 81, 300, 25, kReadOnlyMultiLine),
            MakeControl(IDC_CURRENT_BAR, ControlKind::ProgressBar, "", 67, 112, 300, 14, kProgressBar),
            MakeControl(IDC_CURRENT_PERCENT, ControlKind::Edit, "", 373, 112, 40, 14, kReadOnlySingleLine),
            MakeControl(kNoControlId, ControlKind::StaticText, "現在の進捗", 17, 117, 40, 8),
            MakeControl(IDC_PROGRESS_STOP, ControlKind::PushButton, "中　止", 173, 131, 76, 14, kButton),
        });
}

// The four message dialogs share caption, font and frame.
constexpr char kConfirmCaption[] = "確　認";
// EndDialog uses this frame as it is; the other three add kSystemMenu to it.
constexpr uint32_t kMessageFrame = ds::kCaption | ds::kModalFrame;

// Has one button and no system menu, so acknowledging the message is the only choice offered. The
// text given here is a placeholder that is replaced before the user reads it.
DialogTemplate EndDialog() {
    return Dialog(IDD_END_DIALOG, kConfirmCaption, kShellDialogFont, 8, 287, 90, kMessageFrame,
                  {
                      MakeControl(1, ControlKind::DefaultPushButton, "了解", 225, 68, 55, 14, kButton),
                      MakeControl(IDC_MESSAGE_STATIC, ControlKind::StaticText, "スタティック", 15, 15,
                              250, 40, kPathText),
                  });
}

// A yes/no question: "yes" is button 1 and "no" is button 2, so a caller that tests the result
// against the OK id reads it as a yes. "Yes" is the default button although it stands on the
// right, at 142 against 65.
DialogTemplate MessageDialog() {
    return Dialog(IDD_MESSAGE_DIALOG, kConfirmCaption, kShellDialogFont, 8, 266, 90,
                  kMessageFrame | ds::kSystemMenu,
                  {
                      MakeControl(1, ControlKind::DefaultPushButton, "はい", 142, 69, 50, 14, kButton),
                      MakeControl(2, ControlKind::PushButton, "いいえ", 65, 69, 50, 14, kButton),
                      MakeControl(IDC_MESSAGE_EDIT, ControlKind::Edit, "", 7, 7, 252, 48,
                              kReadOnlyMultiLine),
                  });
}

// Like MessageDialog, but with a single button. The two scroll styles let the edit control follow
// text that is longer than its 244 x 51 box.
DialogTemplate OkDialog() {
    return Dialog(IDD_OK_DIALOG, kConfirmCaption, kShellDialogFont, 8, 258, 90,
                  kMessageFrame | ds::kSystemMenu,
                  {
                      MakeControl(1, ControlKind::DefaultPushButton, "了　解", 201, 69, 50, 14, kButton),
                      MakeControl(IDC_MESSAGE_EDIT, ControlKind::Edit, "", 7, 7, 244, 51,
                              kReadOnlyMultiLine | cs::kAutoVScroll | cs::kAutoHScroll),
                  });
}

// Button 1, the default, means "restart" and button 2 "cancel", so swapping the two ids would turn
// a cancel into a restart. The message is a static text with kPathText, as in EndDialog, and ends
// at 10 + 45 = 55, above the buttons at 65.
DialogTemplate NormalEndDialog() {
    return Dialog(IDD_NORMAL_END_DIALOG, kConfirmCaption, kShellDialogFont, 8, 282, 90,
                  kMessageFrame | ds::kSystemMenu,
                  {
                      MakeControl(1, ControlKind::DefaultPushButton, "再起動", 150, 65, 60, 14, kButton),
                      MakeControl(2, ControlKind::PushButton, "キャンセル", 75, 65, 50, 14, kButton),
                      MakeControl(IDC_MESSAGE_STATIC, ControlKind::StaticText, "スタティック", 10, 10,
                              263, 45, kPathText),
                  });
}

// The stop button again has its own id and there is no system menu, as in ProgressDialog. The
// status field is a multi-line edit, 30 units high, so that a long path can take more than one
// line.
DialogTemplate SearchDialog() {
    return Dialog(IDD_SEARCH_DIALOG, "検索中", kProportionalGothic, 9, 275, 126,
                  ds::kCaption | ds::kModalFrame | ds::kCentered,
                  {
                      MakeControl(kNoControlId, ControlKind::StaticText,
                              "しばらくお待ちください。\n\n対象となるフォントを検索中です。", 14, 6,
                              190, 27),
                      MakeControl(IDC_SEARCH_STOP, ControlKind::PushButton, "中　止", 108, 104, 50, 14,
                              kButton),
                      MakeControl(IDC_SEARCH_STATUS, ControlKind::Edit, "", 14, 45, 200, 30,
                              kReadOnlyMultiLine),
                  });
}

}  // namespace

// Registers the templates under their ids. A dialog class names its template only by id, as
// CProgressDialog does with Resources(), so a new builder above has no effect until it is added
// here too.
void AddDialogTemplates(ui::ResourceModule& module) {
    module.AddTemplate(AboutBox());
    module.AddTemplate(MainDialog());
    module.AddTemplate(StartDialog());
    module.AddTemplate(ProgressDialog());
    module.AddTemplate(EndDialog());
    module.AddTemplate(MessageDialog());
    module.AddTemplate(OkDialog());
    module.AddTemplate(NormalEndDialog());
    module.AddTemplate(SearchDialog());
}

}  // namespace kanafix::app
