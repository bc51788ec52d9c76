// Resource ids of the wizard: dialog templates, controls, icon, texts.
#pragma once

namespace kanafix::app {

// Dialog templates.
inline constexpr int IDD_ABOUTBOX = 100;
// Ids need to differ only within their kind: 102 is also the text IDS_STOP_REVISION.
inline constexpr int IDD_MAIN_DIALOG = 102;
inline constexpr int IDD_START_DIALOG = 129;
inline constexpr int IDD_PROGRESS_DIALOG = 130;
inline constexpr int IDD_END_DIALOG = 131;
inline constexpr int IDD_MESSAGE_DIALOG = 132;
inline constexpr int IDD_OK_DIALOG = 133;
inline constexpr int IDD_NORMAL_END_DIALOG = 134;
inline constexpr int IDD_SEARCH_DIALOG = 170;

// The program's icon.
inline constexpr int IDR_MAINFRAME = 128;

// Controls.
inline constexpr int IDC_FONT_LIST = 1005;
// A control id ties a template entry to the dialog class that binds or handles it, so both sides
// must use the same constant.
inline constexpr int IDC_PROGRESS_STOP = 1006;
inline constexpr int IDC_OVERALL_BAR = 1007;
inline constexpr int IDC_CURRENT_BAR = 1008;
inline constexpr int IDC_OVERALL_PERCENT = 1009;
inline constexpr int IDC_CURRENT_PERCENT = 1010;
// The numbers run against the layout: IDC_LINE_TEXT1, with the higher number, is the upper text
// line of the progress window.
inline constexpr int IDC_LINE_TEXT2 = 1011;
inline constexpr int IDC_LINE_TEXT1 = 1012;
// Used by both EndDialog and NormalEndDialog, as IDC_MESSAGE_EDIT is by MessageDialog and
// OkDialog; an id has to be unique only inside one dialog.
inline constexpr int IDC_MESSAGE_STATIC = 1013;
inline constexpr int IDC_FAMILY_LIST = 1014;
inline constexpr int IDC_MESSAGE_EDIT = 1017;
inline constexpr int IDC_SEARCH_STOP = 1076;
inline constexpr int IDC_SEARCH_STATUS = 1077;

// The about item of the main window's menu.
inline constexpr int IDM_ABOUTBOX = 0x0010;

// Texts.
inline constexpr int IDS_ABOUTBOX = 101;
// The question CProgressDialog::UpdateProgress asks after a click on the stop button; any answer
// but OK withdraws the request.
inline constexpr int IDS_STOP_REVISION = 102;
inline constexpr int IDS_START_REVISION = 103;
inline constexpr int IDS_STOP_SEARCH_SHORT = 104;
inline constexpr int IDS_REVISION_SUCCEEDED = 105;
inline constexpr int IDS_REVISION_STOPPED = 106;
inline constexpr int IDS_NO_TARGET_STOPPED = 107;
inline constexpr int IDS_NO_TARGET_FONT = 108;
inline constexpr int IDS_SETUP_FAILED = 109;
inline constexpr int IDS_UNSUPPORTED_SYSTEM = 110;
inline constexpr int IDS_NO_ADMINISTRATOR = 111;
inline constexpr int IDS_NO_REVISION_FILE = 112;
inline constexpr int IDS_REVISION_FILE_UNREADABLE = 113;
inline constexpr int IDS_INSTALLED_FONT_UNREADABLE = 114;
inline constexpr int IDS_NEW_FONT_NOT_MADE = 115;
inline constexpr int IDS_STOP_SEARCH = 116;

}  // namespace kanafix::app
