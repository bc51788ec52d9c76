// The Win32 backend: what the dialog manager made of a template (classes,
// styles, frame), the texts the controls hold, the icon the window hands to
// the system, and the PNG image of a window.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_templates.h"
#include "ui/dialog.h"
#include "ui/modal_script.h"
#include "ui/win32/win32_dialog_window.h"

namespace kanafix::ui {
namespace {

using testing::RecordingDialog;

// Gives null both for a dialog without a window and for a window of another backend, because
// dynamic_cast passes a null pointer through.
HWND HandleOf(Dialog& dialog) {
    auto* window = dynamic_cast<win32::Win32DialogWindow*>(dialog.Window());
    return window ? window->Handle() : nullptr;
}

// The zeroed buffer yields an empty string if the call fails; a class name longer than 63
// characters would be cut.
std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// Within one process GetWindowTextW asks the window itself, so this reads the text of controls as
// well as captions. At most 255 characters fit.
std::wstring TextOf(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

LONG_PTR StyleOf(HWND hwnd) {
    return GetWindowLongPtrW(hwnd, GWL_STYLE);
}

// Reads the child windows through the system's own GetDlgItem rather than the framework's control
// objects, so it sees what was really created.
TEST(Win32DialogTest, EveryControlIsTheSystemsOwnWithTheTemplatesStyles) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    const HWND hwnd = HandleOf(dialog);
    ASSERT_NE(hwnd, nullptr);
    struct Case {
        int id;
        const wchar_t* className;
        LONG_PTR styles;
    } const cases[] = {
        {1, L"Button", BS_DEFPUSHBUTTON | WS_TABSTOP},
        {2, L"Button", WS_TABSTOP},
        {testing::kStaticId, L"Static", SS_LEFT},
        {testing::kWrapEditId, L"Edit", ES_READONLY | ES_MULTILINE},
        {testing::kScrollEditId, L"Edit", ES_READONLY | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL},
        {testing::kBarId, L"msctls_progress32", PBS_SMOOTH},
        {testing::kListBoxId, L"ListBox", LBS_SORT | LBS_NOSEL | LBS_NOINTEGRALHEIGHT},
        {testing::kListViewId, L"SysListView32", LVS_REPORT | WS_TABSTOP},
    };
    // The mask test demands the listed bits and lets others be present, since the system and the
    // framework may add their own. SS_LEFT is 0, so for the static text the class is what counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const HWND control = GetDlgItem(hwnd, c.id);
        ASSERT_NE(control, nullptr);
        // Window class names do not depend on case, so the comparison ignores it.
        EXPECT_EQ(_wcsicmp(ClassOf(control).c_str(), c.className), 0);
        EXPECT_EQ(StyleOf(control) & c.styles, c.styles);
    }
    // BS_DEFPUSHBUTTON is the lowest style bit and a plain push button has 0 there, so a clear bit
    // means that button 2 is not the default one.
    EXPECT_EQ(StyleOf(GetDlgItem(hwnd, 2)) & BS_DEFPUSHBUTTON, 0);
    // A bordered list keeps a border, which the dialog manager may turn into
    // an edge (a progress bar draws its own frame).
    const auto bordered = [](HWND control) {
        return (StyleOf(control) & WS_BORDER) ||
               (GetWindowLongPtrW(control, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    };
    for (const int id : {testing::kListBoxId, testing::kListViewId}) {
        EXPECT_TRUE(bordered(GetDlgItem(hwnd, id))) << id;
    }
    EXPECT_FALSE(bordered(GetDlgItem(hwnd, testing::kWrapEditId)));
    // A multi-line edit wraps its lines only without ES_AUTOHSCROLL; this is the difference from
    // the scrolling edit.
    EXPECT_EQ(StyleOf(GetDlgItem(hwnd, testing::kWrapEditId)) & ES_AUTOHSCROLL, 0);
}

TEST(Win32DialogTest, TheFrameFollowsTheTemplate) {
    RecordingDialog full;
    RecordingDialog plain(testing::kPlainDialog);
    ASSERT_TRUE(full.Create(nullptr));
    ASSERT_TRUE(plain.Create(nullptr));
    EXPECT_EQ(TextOf(HandleOf(full)), L"全部の部品");
    // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole mask
    // demands both, where a test for nonzero would accept a mere border.
    EXPECT_EQ(StyleOf(HandleOf(full)) & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(StyleOf(HandleOf(plain)) & WS_SYSMENU, 0);
    EXPECT_EQ(StyleOf(HandleOf(plain)) & WS_CAPTION, WS_CAPTION);
    // A visible template is shown once made; the others wait for ShowWindow.
    RecordingDialog visible(testing::kVisibleDialog);
    ASSERT_TRUE(visible.Create(nullptr));
    EXPECT_TRUE(IsWindowVisible(HandleOf(visible)));
    // The full dialog has been created but never shown, so it must still be hidden here.
    EXPECT_FALSE(IsWindowVisible(HandleOf(full)));
}

TEST(Win32DialogTest, EditsBreakLinesAtCarriageReturnLineFeedAndKeepTheTextAsSet) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    // Mixes both kinds of line end: the lone line feed must gain a carriage return in the system's
    // control, and the existing pair must not be doubled. GetWindowText still returns the string
    // as it was set.
    dialog.wrapEdit.SetWindowText("一\n二\r\n三");
    EXPECT_EQ(TextOf(GetDlgItem(HandleOf(dialog), testing::kWrapEditId)), L"一\r\n二\r\n三");
    EXPECT_EQ(dialog.wrapEdit.GetWindowText(), "一\n二\r\n三");
    dialog.staticText.SetWindowText("R&D");
    // The ampersand stays in the control's text; prefix processing affects only how a static
    // control draws it.
    EXPECT_EQ(TextOf(GetDlgItem(HandleOf(dialog), testing::kStaticId)), L"R&D");
}

TEST(Win32DialogTest, AStaticWithoutPrefixProcessingShowsAmpersandsAsTheyAre) {
    ResourceModule module;
    // A copy, so the added style does not reach the shared templates that other tests use.
    DialogTemplate dialogTemplate = *testing::TestResources().FindTemplate(testing::kFullDialog);
    dialogTemplate.controls[3].styles |= control_style::kNoPrefix;  // the static text
    module.AddTemplate(dialogTemplate);
    // The module is declared before the dialog and therefore outlives it.
    Dialog dialog(module, testing::kFullDialog);
    ASSERT_TRUE(dialog.Create(nullptr));
    const HWND hwnd = HandleOf(dialog);
    EXPECT_EQ(StyleOf(GetDlgItem(hwnd, testing::kStaticId)) & SS_NOPREFIX, SS_NOPREFIX);
    // The counterpart: the unchanged template must leave SS_NOPREFIX out, which shows that the bit
    // above came from kNoPrefix.
    RecordingDialog plain;
    ASSERT_TRUE(plain.Create(nullptr));
    EXPECT_EQ(StyleOf(GetDlgItem(HandleOf(plain), testing::kStaticId)) & SS_NOPREFIX, 0);
}

TEST(Win32DialogTest, TheWindowsIconIsDraggedAndPaintedWhenMinimised) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    const HWND hwnd = HandleOf(dialog);
    dialog.SetIcon(testing::TestResources().FindIcon(testing::kIconId), true);
    // The system sends WM_QUERYDRAGICON for a minimised window whose class has no icon. The answer
    // must be the same handle that WM_GETICON reports as the big icon.
    const LRESULT dragged = SendMessageW(hwnd, WM_QUERYDRAGICON, 0, 0);
    EXPECT_NE(dragged, 0);
    EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), dragged);
    dialog.ShowWindow(kSwShow);
    // This is the system's ShowWindow on the handle, while the line above calls the dialog's own
    // method.
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwnd));
    // UpdateWindow sends a pending WM_PAINT straight to the window, so the painting happens here
    // although the test runs no message loop.
    UpdateWindow(hwnd);  // the minimised painting runs without trouble
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_FALSE(IsIconic(hwnd));
}

// While its owner is hidden (the wizard's main window during the search and
// the run), a window has a taskbar button with the program's icon; beside a
// visible owner it has none.
TEST(Win32DialogTest, AWindowWhoseOwnerIsHiddenGetsATaskbarButtonAndTheOwnersIcon) {
    RecordingDialog owner;
    ASSERT_TRUE(owner.Create(nullptr));
    // The big and the small icon are set separately, since both are compared below.
    owner.SetIcon(testing::TestResources().FindIcon(testing::kIconId), true);
    owner.SetIcon(testing::TestResources().FindIcon(testing::kIconId), false);
    RecordingDialog progress;
    // The owner has not been shown and its template is not visible, so this window is created and
    // shown beside a hidden owner.
    ASSERT_TRUE(progress.Create(&owner));
    progress.ShowWindow(kSwShow);
    // An owned window normally gets no taskbar button; WS_EX_APPWINDOW forces one.
    EXPECT_NE(GetWindowLongPtrW(HandleOf(progress), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    for (const WPARAM which : {static_cast<WPARAM>(ICON_BIG), static_cast<WPARAM>(ICON_SMALL)}) {
        const LRESULT icon = SendMessageW(HandleOf(owner), WM_GETICON, which, 0);
        EXPECT_NE(icon, 0);
        // No icon was ever set on this dialog, so an equal handle must come from the owner.
        EXPECT_EQ(SendMessageW(HandleOf(progress), WM_GETICON, which, 0), icon) << which;
    }

    // The owner has to be visible before the next dialog is created and shown, because that is the
    // condition under test.
    owner.ShowWindow(kSwShow);
    RecordingDialog confirmation;
    ASSERT_TRUE(confirmation.Create(&owner));
    confirmation.ShowWindow(kSwShow);
    EXPECT_EQ(GetWindowLongPtrW(HandleOf(confirmation), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
}

TEST(Win32DialogTest, AWindowIsMovedIntoTheWorkAreaAsLittleAsNeeded) {
    const RECT area{0, 0, 1024, 728};
    struct Case {
        RECT window;
        POINT at;
    } const cases[] = {
        {{100, 100, 500, 400}, {100, 100}},     // inside: stays
        {{-100, -14, 300, 386}, {0, 0}},         // off the top left
        {{900, 600, 1200, 800}, {724, 528}},     // off the bottom right
        {{-50, 200, 1100, 500}, {0, 200}},       // wider than the area
        {{300, -40, 700, 900}, {300, 0}},        // taller than the area
    };
    // For the third case the window is 300 by 200, so it moves to 1024 - 300 = 724 and 728 - 200 =
    // 528. The fourth is 1150 wide and cannot fit into 1024, so its left edge goes to 0 and its
    // top stays at 200.
    for (const Case& c : cases) {
        const POINT at = win32::FitIntoArea(c.window, area);
        EXPECT_EQ(at.x, c.at.x) << c.window.left << "," << c.window.top;
        EXPECT_EQ(at.y, c.at.y) << c.window.left << "," << c.window.top;
    }

    // A window placed partly off the screen is brought back when shown.
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    const HWND hwnd = HandleOf(dialog);
    // SWP_NOSIZE makes the two zero sizes count for nothing; only the position changes, while the
    // window is still hidden.
    SetWindowPos(hwnd, nullptr, -100, -14, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.ShowWindow(kSwShow);
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless cbSize is filled in first.
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor));
    RECT window{};
    GetWindowRect(hwnd, &window);
    EXPECT_EQ(window.left, monitor.rcWork.left);
    EXPECT_EQ(window.top, monitor.rcWork.top);
}

// A confirmation made with an owner belongs to it: the system keeps it
// above the owner and gives it no taskbar button of its own.
TEST(Win32DialogTest, AModalDialogWithAnOwnerIsOwnedAndHasNoTaskbarButtonOfItsOwn) {
    RecordingDialog owner;
    ASSERT_TRUE(owner.Create(nullptr));
    owner.ShowWindow(kSwShow);
    HWND ownerSeen = nullptr;
    // Starts with the unwanted bit set, and ownerSeen starts null, so the checks at the end fail
    // if the script's callback never runs.
    LONG_PTR exStyle = WS_EX_APPWINDOW;
    ModalScript script;
    // DoModal returns only after the dialog has ended, so its window must be examined in this
    // callback, while it is shown. The script is set up beforehand and then presses button 1,
    // which ends the dialog with kIdOk.
    script.Press(testing::kPlainDialog, 1, [&](Dialog& shown) {
        ownerSeen = GetWindow(HandleOf(shown), GW_OWNER);
        exStyle = GetWindowLongPtrW(HandleOf(shown), GWL_EXSTYLE);
    });
    RecordingDialog confirmation(testing::kPlainDialog);
    EXPECT_EQ(confirmation.DoModal(&owner), kIdOk);
    EXPECT_EQ(ownerSeen, HandleOf(owner));
    EXPECT_EQ(exStyle & WS_EX_APPWINDOW, 0);
}

// A window larger than its monitor's work area is laid out smaller: it lies
// inside the work area, its list gave up space, and its button kept its size
// and lies inside the window; one that fits keeps its template's size.
TEST(Win32DialogTest, AWindowLargerThanTheWorkAreaIsLaidOutToFitIt) {
    ResourceModule module;
    DialogTemplate big;
    big.id = 900;
    big.caption = "大きな窓";
    big.fontFace = "MS Shell Dlg";
    big.pointSize = 8;
    big.cx = 1000;  // several times any test screen
    big.cy = 800;
    big.styles = dialog_style::kCaption | dialog_style::kModalFrame;
    // In dialog units the list ends at 10 + 750 = 760 and the button starts at 775, so the list
    // can shrink without the button changing size.
    big.controls = {
        MakeControl(testing::kListViewId, ControlKind::ListView, "", 10, 10, 980, 750,
                    control_style::kBorder | control_style::kPathEllipsis),
        MakeControl(1, ControlKind::DefaultPushButton, "OK", 940, 775, 50, 14, control_style::kTabStop),
    };
    module.AddTemplate(big);
    Dialog dialog(module, 900);
    ASSERT_TRUE(dialog.Create(nullptr));
    dialog.ShowWindow(kSwShow);
    const HWND hwnd = HandleOf(dialog);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor));
    RECT window{};
    GetWindowRect(hwnd, &window);
    EXPECT_GE(window.left, monitor.rcWork.left);
    EXPECT_GE(window.top, monitor.rcWork.top);
    EXPECT_LE(window.right, monitor.rcWork.right);
    EXPECT_LE(window.bottom, monitor.rcWork.bottom);
    // MapDialogRect turns dialog units into pixels using the dialog's font. With left and top at
    // 0, right and bottom become the width and height to compare with.
    RECT button{0, 0, 50, 14};
    MapDialogRect(hwnd, &button);
    ControlWindow* ok = dialog.GetDlgItem(1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->Width(), button.right);
    EXPECT_EQ(ok->Height(), button.bottom);
    EXPECT_LE(ok->Left() + ok->Width(), dialog.Window()->ClientWidth());
    EXPECT_LE(ok->Top() + ok->Height(), dialog.Window()->ClientHeight());
    ControlWindow* list = dialog.GetDlgItem(testing::kListViewId);
    ASSERT_NE(list, nullptr);
    RECT designedList{0, 0, 980, 750};
    MapDialogRect(hwnd, &designedList);
    // Strictly smaller in both directions: the list gives up height as well as width, and must
    // still end above the button.
    EXPECT_LT(list->Width(), designedList.right);
    EXPECT_LT(list->Height(), designedList.bottom);
    EXPECT_LE(list->Top() + list->Height(), ok->Top());
    // The list draws its rows itself, shortening paths in the middle.
    EXPECT_NE(StyleOf(GetDlgItem(hwnd, testing::kListViewId)) & LVS_OWNERDRAWFIXED, 0);

    RecordingDialog fits;
    ASSERT_TRUE(fits.Create(nullptr));
    // The template's size describes the client area, so it is compared with ClientWidth and
    // ClientHeight, without frame or caption.
    RECT designed{0, 0, 300, 200};
    MapDialogRect(HandleOf(fits), &designed);
    EXPECT_EQ(fits.Window()->ClientWidth(), designed.right);
    EXPECT_EQ(fits.Window()->ClientHeight(), designed.bottom);
}

// Puts the most significant byte first: 00 00 01 2C gives 1 * 256 + 44 = 300. Each byte is widened
// before the shift, so the top one cannot overflow an int, and at() throws if the data is too
// short.
uint32_t BigEndianAt(const std::vector<uint8_t>& bytes, size_t at) {
    return (uint32_t{bytes.at(at)} << 24) | (uint32_t{bytes.at(at + 1)} << 16) |
           (uint32_t{bytes.at(at + 2)} << 8) | bytes.at(at + 3);
}

TEST(Win32DialogTest, AWindowIsSavedAsAPngOfItsWholeSize) {
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    dialog.ShowWindow(kSwShow);
    wchar_t folder[MAX_PATH] = {};
    // The returned folder ends with a backslash, so the file name can be appended directly.
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    // One UTF-16 unit takes at most three bytes in UTF-8, so a full-length folder still fits. The
    // length -1 below converts the terminating zero too.
    char narrow[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, folder, -1, narrow, sizeof narrow, nullptr, nullptr);
    const std::string path = std::string(narrow) + "kanafix-window-画像.png";
    ASSERT_TRUE(dialog.Window()->SaveImage(path));
    // The same file under its wide name. SaveImage gets the UTF-8 form, so finding the file here
    // shows that the Japanese letters survived the conversion.
    const std::wstring widePath = std::wstring(folder) + L"kanafix-window-画像.png";
    std::ifstream in(std::filesystem::path(widePath), std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the removal, because Windows does not delete a file that this stream still
    // holds open.
    in.close();
    _wremove(widePath.c_str());
    // A PNG starts with an 8-byte signature, then the first chunk's 4-byte length and 4-byte type.
    // Its width therefore lies at 16 and its height at 20, ending at byte 24.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    RECT rect;
    // The window rectangle includes frame and caption, so an image of the client area alone would
    // be too small.
    GetWindowRect(HandleOf(dialog), &rect);
    EXPECT_EQ(BigEndianAt(png, 16), static_cast<uint32_t>(rect.right - rect.left));
    EXPECT_EQ(BigEndianAt(png, 20), static_cast<uint32_t>(rect.bottom - rect.top));
}

}  // namespace
}  // namespace kanafix::ui
