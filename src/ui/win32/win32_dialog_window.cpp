/*
 * Runs a dialog as a native window built from a template, and reports what the user does to a
 * WindowEvents object. Create makes the window and wraps its children; from then on the window
 * owns the object, and WM_NCDESTROY deletes it, so code that may end the dialog must not touch
 * members afterwards. Messages come through DialogProc to HandleMessage, keys first through
 * ProcessMessage and PreTranslate. RunModalLoop pumps messages until ExitModalLoop is called or
 * the window is gone. Layout is fitted to the work area by FitToWorkArea, and KeepInWorkArea then
 * corrects the position.
 */
#include "ui/win32/win32_dialog_window.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string_view>
#include <utility>

#include "ui/win32/win32_controls.h"
#include "ui/win32/win32_icons.h"
#include "ui/win32/win32_template.h"
#include "ui/win32/win32_text.h"

namespace kanafix::ui::win32 {

namespace {

// Runs the next task handed to Post.
constexpr UINT kRunTaskMessage = WM_APP + 0x101;
// Brings the window back inside its monitor's work area, after the system
// has moved or resized it.
constexpr UINT kKeepInWorkAreaMessage = WM_APP + 0x102;

bool IsPushButton(ControlKind kind) {
    return kind == ControlKind::PushButton || kind == ControlKind::DefaultPushButton;
}

// The key message's lParam: one repeat, the key's scan code, and for a
// key-up the previous-state and transition bits.
LPARAM KeyParam(int virtualKey, bool up) {
    const UINT scanCode = ::MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC);
    // For Enter, whose scan code is usually 0x1C, this gives 0x001C0001 for key-down; key-up adds
    // bits 30 and 31, so its low 32 bits are 0xC01C0001.
    LPARAM param = 1 | (static_cast<LPARAM>(scanCode & 0xFF) << 16);
    if (up) {
        param |= (1L << 30) | (1L << 31);
    }
    return param;
}

// Passed through EnumThreadWindows: the window to leave alone goes in, the list of windows
// actually disabled comes out.
struct ThreadWindows {
    HWND except;
    std::vector<HWND> disabled;
};

BOOL CALLBACK DisableWindow(HWND hwnd, LPARAM context) {
    auto* windows = reinterpret_cast<ThreadWindows*>(context);
    // A window that is already disabled is not recorded. With one modal dialog over another, the
    // inner loop therefore leaves alone what the outer one disabled, and does not enable it too
    // early.
    if (hwnd != windows->except && ::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd)) {
        ::EnableWindow(hwnd, FALSE);
        windows->disabled.push_back(hwnd);
    }
    // TRUE keeps the enumeration going to the next window.
    return TRUE;
}

}  // namespace

POINT FitIntoArea(const RECT& window, const RECT& area) {
    // Pushed back from the right and bottom edges first, then from the left
    // and top: a window larger than the area keeps its caption and its
    // left edge on the screen.
    LONG x = window.left;
    LONG y = window.top;
    // With an area from 0 to 1920, a window from 1800 to 2200 sticks out by 280 and moves to 1520.
    // One from 100 to 2100 would move to -80, which the last line raises to 0.
    x -= std::max<LONG>(0, window.right - area.right);
    y -= std::max<LONG>(0, window.bottom - area.bottom);
    return POINT{std::max(x, area.left), std::max(y, area.top)};
}

// ---- Making and ending the window ---------------------------------------------

Win32DialogWindow::Win32DialogWindow(const DialogTemplate& dialogTemplate,
                                     const ResourceModule& resources, WindowEvents& events)
    : template_(dialogTemplate), resources_(resources), events_(&events) {}

// WM_SETICON and STM_SETICON do not hand over ownership, so the icons made for the window and its
// controls are kept in icons_ until here.
Win32DialogWindow::~Win32DialogWindow() {
    for (const HICON icon : icons_) {
        ::DestroyIcon(icon);
    }
}

// Returns null when the window cannot be made. Otherwise the caller gets a pointer it must not
// delete, since the end of the window does that.
Win32DialogWindow* Win32DialogWindow::Create(const DialogTemplate& dialogTemplate,
                                             const ResourceModule& resources, HWND owner,
                                             WindowEvents& events) {
    auto window = std::make_unique<Win32DialogWindow>(dialogTemplate, resources, events);
    const std::vector<uint32_t> words = BuildDialogTemplate(dialogTemplate);
    const HWND hwnd = ::CreateDialogIndirectParamW(
        ::GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()), owner,
        DialogProc, reinterpret_cast<LPARAM>(window.get()));
    // If creation fails after the window had begun, WM_NCDESTROY finds adopted_ still false and
    // leaves the object to the unique_ptr here, so it is deleted once.
    if (!hwnd) {
        return nullptr;
    }
    window->adopted_ = true;  // from here on the window's end deletes the object
    window->AttachControls();
    return window.release();
}

// Walks the child windows and the template's controls in step. Should the children run out, the
// remaining entries get a null handle, so that controls_ still has one entry for each template
// control.
void Win32DialogWindow::AttachControls() {
    HWND child = ::GetWindow(hwnd_, GW_CHILD);
    for (const ControlTemplate& control : template_.controls) {
        // The dialog manager makes the children in template order.
        ControlEntry entry;
        entry.handle = child;
        entry.control = MakeControlWindow(control, child);
        if (control.kind == ControlKind::Icon && child) {
            const int size = ::GetSystemMetrics(SM_CXICON);
            if (const HICON icon = MakeIcon(control.iconId, resources_.FindIcon(control.iconId), size)) {
                icons_.push_back(icon);
                ::SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
            }
        }
        controls_.push_back(std::move(entry));
        if (child) {
            // Siblings follow in the order of their making, as long as nothing has changed their
            // z-order; that is why this runs directly after creation.
            child = ::GetWindow(child, GW_HWNDNEXT);
        }
    }
}

// DestroyWindow sends its messages before it returns, so an adopted object is already deleted when
// this call comes back.
void Win32DialogWindow::Destroy() {
    if (hwnd_) {
        ::DestroyWindow(hwnd_);  // WM_NCDESTROY deletes this object
    }
}

// Reads the pointer that DialogProc stores at WM_INITDIALOG and clears at WM_NCDESTROY; outside
// that span a dialog of this class gives null.
Win32DialogWindow* Win32DialogWindow::FromHandle(HWND hwnd) {
    return hwnd ? reinterpret_cast<Win32DialogWindow*>(::GetWindowLongPtrW(hwnd, DWLP_USER)) : nullptr;
}

// ---- Messages ------------------------------------------------------------------

INT_PTR CALLBACK Win32DialogWindow::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* window = reinterpret_cast<Win32DialogWindow*>(lParam);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        window->hwnd_ = hwnd;
        return FALSE;  // the framework gives the focus once the dialog is initialised
    }
    Win32DialogWindow* window = FromHandle(hwnd);
    // Some messages, WM_SETFONT among them, come before WM_INITDIALOG, when there is no object to
    // ask yet.
    if (!window) {
        return FALSE;
    }
    // The last message of a window. The stored pointer and hwnd_ are cleared first, so that
    // OnWindowDestroyed meets an object that is still alive but no longer has a window.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        window->hwnd_ = nullptr;
        // Tells a RunModalLoop further up the stack, through its local variable, that the object
        // is about to go.
        if (window->destroyedFlag_) {
            *window->destroyedFlag_ = true;
        }
        if (window->adopted_) {
            window->events_->OnWindowDestroyed();
            // Deletes the object at the end of this block; nothing below may use window.
            const std::unique_ptr<Win32DialogWindow> doomed(window);
        }
        return FALSE;
    }
    return window->HandleMessage(message, wParam, lParam);
}

// TRUE means the message is dealt with; FALSE leaves it to the dialog manager.
INT_PTR Win32DialogWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DPICHANGED:
        // The dialog manager scales the window as it stands: that is the
        // layout fitted from now on.
        designRecorded_ = false;
        ::PostMessageW(hwnd_, kKeepInWorkAreaMessage, 0, 0);
        // FALSE lets the dialog manager do its scaling first. The posted message is fetched later,
        // so FitToWorkArea measures the window as scaled.
        return FALSE;
    case WM_DISPLAYCHANGE:
        // The dialog manager scales the window to the new DPI (or the screen
        // changed size); then it must still be within reach.
        ::PostMessageW(hwnd_, kKeepInWorkAreaMessage, 0, 0);
        return FALSE;
    case WM_SETTINGCHANGE:
        // Sent for many settings; only a changed work area, as when the taskbar moves, matters
        // here.
        if (wParam == SPI_SETWORKAREA) {
            ::PostMessageW(hwnd_, kKeepInWorkAreaMessage, 0, 0);
        }
        return FALSE;
    case kKeepInWorkAreaMessage:
        // The size comes first, because the position can only be judged by the final size.
        FitToWorkArea();
        KeepInWorkArea();
        return TRUE;
    case WM_DRAWITEM:
        return DrawListRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == LVN_GETINFOTIPW) {
            return GiveListTip(*reinterpret_cast<NMLVGETINFOTIPW*>(lParam)) ? TRUE : FALSE;
        }
        return FALSE;
    }
    // BN_CLICKED is 0, and the commands for Enter and Esc also carry 0 in the high word, so one
    // test lets both through.
    case WM_COMMAND:
        // Button clicks, and the commands of Enter and Esc from the dialog
        // manager; other notifications of the controls are not commands.
        if (HIWORD(wParam) == BN_CLICKED) {
            // The handler may end the dialog and with it this object, so no member is used after
            // the call.
            events_->OnWindowCommand(LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_SYSCOMMAND: {
        // The system uses the low four bits for itself: a close may arrive as 0xF063 and must
        // still compare equal to SC_CLOSE, 0xF060.
        const int command = static_cast<int>(wParam & 0xFFF0);
        if (command == SC_CLOSE) {
            // Closing is left to the events object. TRUE is returned even without a system menu,
            // which keeps the default handling from turning the command into WM_CLOSE.
            if (HasSystemMenu()) {
                events_->OnWindowSysCommand(SC_CLOSE);
            }
            return TRUE;
        }
        // The system's own commands start at 0xF000. The id is passed on unmasked, since an item
        // numbered 0x12 would otherwise arrive as 0x10.
        if (command < 0xF000) {  // an item the dialog appended
            events_->OnWindowSysCommand(static_cast<int>(wParam));
            return TRUE;
        }
        return FALSE;  // move, minimise and the like: the system's own handling
    }
    // A close request from elsewhere takes the same way as the close box, so the events object has
    // one case to handle.
    case WM_CLOSE:
        if (HasSystemMenu()) {
            events_->OnWindowSysCommand(SC_CLOSE);
        }
        return TRUE;
    case WM_PAINT:
        if (::IsIconic(hwnd_) && bigIcon_) {
            PaintMinimised();
            return TRUE;
        }
        return FALSE;
    case WM_QUERYDRAGICON:
        // One of the few messages whose answer is the dialog procedure's return value itself.
        return reinterpret_cast<INT_PTR>(bigIcon_);
    case kRunTaskMessage:
        // One task for each message. It is taken off the queue before it runs, because it may open
        // a modal loop that handles the next kRunTaskMessage, or may end this dialog.
        if (!tasks_.empty()) {
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            task();
        }
        return TRUE;
    default:
        return FALSE;
    }
}

void Win32DialogWindow::PaintMinimised() {
    PAINTSTRUCT paint;
    // BeginPaint also marks the area as painted; without it and EndPaint, WM_PAINT would keep
    // coming.
    const HDC dc = ::BeginPaint(hwnd_, &paint);
    ::SendMessageW(hwnd_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    ::GetClientRect(hwnd_, &client);
    // The added 1 rounds an odd remainder up: a client 37 wide with a 32 wide icon gives (5 + 1) /
    // 2 = 3.
    const int x = (client.right - client.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc, x, y, bigIcon_);
    ::EndPaint(hwnd_, &paint);
}

bool Win32DialogWindow::PreTranslate(MSG& message) {
    // The events object sees a key-down before the dialog manager does, since IsDialogMessageW
    // would already turn Enter and Esc into commands. True means that the message is used up.
    if (message.message == WM_KEYDOWN &&
        events_->OnWindowPreTranslate(Message{kWmKeyDown, static_cast<int>(message.wParam)})) {
        return true;
    }
    return hwnd_ && ::IsDialogMessageW(hwnd_, &message);
}

void Win32DialogWindow::ProcessMessage(MSG& message) {
    // Key messages go to the focused control, so the dialog is found as the root of that window.
    // Other messages skip this and are dispatched directly.
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST && message.hwnd) {
        if (Win32DialogWindow* window = FromHandle(::GetAncestor(message.hwnd, GA_ROOT))) {
            // IsDialogMessageW has then dispatched the message itself; going on would deliver it
            // twice.
            if (window->PreTranslate(message)) {
                return;
            }
        }
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

void Win32DialogWindow::RunModalLoop() {
    // ExitModalLoop may be called before the loop starts, for instance while the dialog is being
    // initialised. The request is used up here, so that a later loop can run.
    if (exitRequested_) {
        exitRequested_ = false;
        return;
    }
    // Kept on the stack because the object may be deleted while the loop runs; DialogProc sets it
    // through destroyedFlag_.
    bool destroyed = false;
    destroyedFlag_ = &destroyed;
    // Application-modal: the thread's other windows take no input meanwhile.
    ThreadWindows others{hwnd_, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), DisableWindow, reinterpret_cast<LPARAM>(&others));
    // The order of the two tests matters: once destroyed is true, exitRequested_ no longer exists.
    while (!destroyed && !exitRequested_) {
        MSG message;
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        // GetMessageW failed, so there is no message to process.
        if (got == -1) {
            break;
        }
        // WM_QUIT has been taken from the queue and must be put back, or the outer loop would not
        // learn of it.
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(message.wParam));  // for the loop outside
            break;
        }
        ProcessMessage(message);
    }
    // Uses locals only, so it works even when the dialog is gone. Windows closed in the meantime
    // are passed over.
    for (const HWND hwnd : others.disabled) {
        if (::IsWindow(hwnd)) {
            ::EnableWindow(hwnd, TRUE);
        }
    }
    // Clears the pointer to the local variable before that goes out of scope. After destruction
    // there are no members left to reset.
    if (!destroyed) {
        destroyedFlag_ = nullptr;
        exitRequested_ = false;
    }
}

// Setting the flag is not enough: the loop may be waiting in GetMessageW and looks at the flag
// only after a message.
void Win32DialogWindow::ExitModalLoop() {
    exitRequested_ = true;
    if (hwnd_) {
        ::PostMessageW(hwnd_, WM_NULL, 0, 0);  // wakes the loop
    }
}

void Win32DialogWindow::Post(std::function<void()> task) {
    // Tasks run in the order they were posted, by way of kRunTaskMessage. Those still waiting when
    // the object is deleted are dropped with it.
    tasks_.push_back(std::move(task));
    ::PostMessageW(hwnd_, kRunTaskMessage, 0, 0);
}

// ---- The window ------------------------------------------------------------------

std::string Win32DialogWindow::Caption() const {
    const int length = ::GetWindowTextLengthW(hwnd_);
    if (length <= 0) {
        return {};
    }
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    // The length asked for above may be larger than the text, so the count really copied decides.
    const int copied = ::GetWindowTextW(hwnd_, text.data(), length + 1);
    return Narrow(std::wstring_view(text.c_str(), static_cast<size_t>(std::max(copied, 0))));
}

DialogBaseUnits Win32DialogWindow::BaseUnits() const {
    // Four horizontal and eight vertical dialog units are one base unit each. With base units of 6
    // by 13 pixels the rectangle comes back as 6 by 13.
    RECT rect{0, 0, 4, 8};
    ::MapDialogRect(hwnd_, &rect);
    return {rect.right, rect.bottom};
}

// Controls that carry kNoControlId cannot be told apart and are not found by it. When an id occurs
// twice, the first in template order is returned; the object stays owned by controls_.
ControlWindow* Win32DialogWindow::FindControl(int id) {
    if (id == kNoControlId) {
        return nullptr;
    }
    for (ControlEntry& entry : controls_) {
        if (entry.control->Id() == id) {
            return entry.control.get();
        }
    }
    return nullptr;
}

// Null for an unknown id, and also for a control that got no child window.
HWND Win32DialogWindow::ControlHandle(int id) const {
    for (const ControlEntry& entry : controls_) {
        if (id != kNoControlId && entry.control->Id() == id) {
            return entry.handle;
        }
    }
    return nullptr;
}

std::vector<ControlWindow*> Win32DialogWindow::Controls() {
    std::vector<ControlWindow*> controls;
    for (ControlEntry& entry : controls_) {
        controls.push_back(entry.control.get());
    }
    return controls;
}

void Win32DialogWindow::Show(bool show) {
    // Done while the window is still hidden, because the taskbar looks at the extended style when
    // a window is shown.
    if (show && !::IsWindowVisible(hwnd_)) {
        GiveTaskbarButtonWhileOwnerHidden();
        KeepInWorkArea();
    }
    ::ShowWindow(hwnd_, show ? SW_SHOW : SW_HIDE);
}

void Win32DialogWindow::GiveTaskbarButtonWhileOwnerHidden() {
    // An owned window has no taskbar button of its own; with its owner
    // hidden, the user who switched away could not get back to it.
    const HWND owner = ::GetWindow(hwnd_, GW_OWNER);
    if (!owner || ::IsWindowVisible(owner)) {
        return;
    }
    const LONG_PTR exStyle = ::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
    if ((exStyle & WS_EX_APPWINDOW) == 0) {
        ::SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, exStyle | WS_EX_APPWINDOW);
    }
    // The button shows the program's icon: the owner's, unless this window
    // has its own.
    for (const WPARAM which : {static_cast<WPARAM>(ICON_BIG), static_cast<WPARAM>(ICON_SMALL)}) {
        // A WM_GETICON answer of 0 means that no icon of this size has been set.
        if (::SendMessageW(hwnd_, WM_GETICON, which, 0) == 0) {
            // The icon is lent by the owner and not put into icons_, so the destructor does not
            // destroy it.
            if (const LRESULT icon = ::SendMessageW(owner, WM_GETICON, which, 0)) {
                ::SendMessageW(hwnd_, WM_SETICON, which, icon);
            }
        }
    }
}

// Moves the window but does not change its size; a window that is too large is a matter for
// FitToWorkArea. If the monitor or the window cannot be queried, it stays where it is.
void Win32DialogWindow::KeepInWorkArea() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT window{};
    if (!::GetMonitorInfoW(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor) ||
        !::GetWindowRect(hwnd_, &window)) {
        return;
    }
    const POINT at = FitIntoArea(window, monitor.rcWork);
    if (at.x != window.left || at.y != window.top) {
        ::SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Each fit starts from the recorded layout and not from the result of the last fit, so repeated
// changes of the work area do not add up.
void Win32DialogWindow::FitToWorkArea() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT window{};
    RECT client{};
    if (!::GetMonitorInfoW(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor) ||
        !::GetWindowRect(hwnd_, &window) || !::GetClientRect(hwnd_, &client)) {
        return;
    }
    // Measured at the first fit, and again after WM_DPICHANGED has cleared the flag.
    if (!designRecorded_) {
        designed_.client = {client.right, client.bottom};
        designed_.controls.clear();
        for (const ControlEntry& entry : controls_) {
            RECT rect{};
            // A control without a window is recorded as an empty rectangle instead of being left
            // out, because the indexes must match those of controls_.
            if (entry.handle) {
                ::GetWindowRect(entry.handle, &rect);
                ::MapWindowPoints(HWND_DESKTOP, hwnd_, reinterpret_cast<POINT*>(&rect), 2);
            }
            designed_.controls.push_back({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
        }
        // Lines of text measured in the dialog's font.
        const HDC dc = ::GetDC(hwnd_);
        // A fresh device context has the system font selected, which would give wrong widths. The
        // former font is put back before the context is released.
        const HGDIOBJ font = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
        minimum_ = MinimumSizes(template_, designed_, BaseUnits(), [dc](const std::string& line) {
            const std::wstring wide = WidenLossy(line);
            SIZE size{};
            ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
            return static_cast<int>(size.cx);
        });
        ::SelectObject(dc, font);
        ::ReleaseDC(hwnd_, dc);
        designRecorded_ = true;
    }
    // What the borders and the caption add to the client area: a window 416 wide with a client of
    // 400 has a frame width of 16.
    const PixelSize frame{(window.right - window.left) - client.right, (window.bottom - window.top) - client.bottom};
    const PixelSize area{monitor.rcWork.right - monitor.rcWork.left, monitor.rcWork.bottom - monitor.rcWork.top};
    const DialogLayout fitted = FitLayout(designed_, minimum_, frame, area,
                                          BlankKept(BaseUnits()));
    // Compared first, so that a dialog that already fits is not resized. The position is kept here
    // and is corrected by KeepInWorkArea.
    if (fitted.client != PixelSize{client.right, client.bottom}) {
        ::SetWindowPos(hwnd_, nullptr, 0, 0, fitted.client.width + frame.width, fitted.client.height + frame.height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Pairs controls and rectangles by index, as they were recorded above.
    for (size_t i = 0; i < controls_.size() && i < fitted.controls.size(); ++i) {
        const PixelRect& rect = fitted.controls[i];
        if (controls_[i].handle) {
            ::SetWindowPos(controls_[i].handle, nullptr, rect.x, rect.y, rect.width, rect.height,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

// Paints a whole row of an owner-drawn list view: background, texts, then focus. False leaves
// other control types, and an item id of -1 for no item, to the default handling.
bool Win32DialogWindow::DrawListRow(const DRAWITEMSTRUCT& item) {
    if (item.CtlType != ODT_LISTVIEW || item.itemID == static_cast<UINT>(-1)) {
        return false;
    }
    const HWND list = item.hwndItem;
    const HDC dc = item.hDC;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    ::FillRect(dc, &item.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // The list's device context is borrowed, so its former colour and background mode are kept and
    // restored at the end.
    const COLORREF oldColour = ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    RECT visible{};
    ::GetClientRect(list, &visible);
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    // Without a header window the row is drawn as a single column.
    const int columns = header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
    for (int column = 0; column < std::max(columns, 1); ++column) {
        RECT cell{};
        // LVM_GETSUBITEMRECT takes its question in the rectangle itself: the column in top, the
        // wanted part in left. The answer overwrites both.
        cell.top = column;
        cell.left = LVIR_LABEL;
        if (!::SendMessageW(list, LVM_GETSUBITEMRECT, item.itemID, reinterpret_cast<LPARAM>(&cell))) {
            continue;
        }
        // A column wider than the list shortens its text to what is in view.
        cell.right = std::min(cell.right, visible.right);
        // Two pixels on either side keep the text off the edges of the cell.
        cell.left += 2;
        cell.right -= 2;
        // The full text is fetched and shortened while drawing: DT_PATH_ELLIPSIS drops from the
        // middle of a path and keeps the end where it can.
        const std::wstring text = ListItemText(list, static_cast<int>(item.itemID), column);
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &cell,
                    DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    }
    // Drawn last, since the background fill would cover it.
    if ((item.itemState & ODS_FOCUS) != 0) {
        ::DrawFocusRect(dc, &item.rcItem);
    }
    ::SetBkMode(dc, oldMode);
    ::SetTextColor(dc, oldColour);
    return true;
}

bool Win32DialogWindow::GiveListTip(NMLVGETINFOTIPW& tip) {
    // Without a buffer there is nowhere to write the tip.
    if (!tip.pszText || tip.cchTextMax <= 0) {
        return false;
    }
    // The tip replaces what the list view would show (dwFlags 0: nothing
    // of its own).
    const std::wstring text = ListItemText(tip.hdr.hwndFrom, tip.iItem, 0);
    // Leaves a place for the null: a buffer of 1024 takes at most 1023 characters, and a longer
    // text is cut.
    const size_t length = std::min(text.size(), static_cast<size_t>(tip.cchTextMax - 1));
    std::wmemcpy(tip.pszText, text.c_str(), length);
    tip.pszText[length] = L'\0';
    return true;
}

bool Win32DialogWindow::IsVisible() const {
    return ::IsWindowVisible(hwnd_) != FALSE;
}

void Win32DialogWindow::Repaint() {
    // The window and its controls, at once.
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Makes an icon at the system's large or small size. A replaced icon also stays in icons_ until
// the destructor, as the window may still be showing it.
HICON Win32DialogWindow::IconFor(const IconImage* image, int iconId, bool big) {
    const int size = ::GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON);
    const HICON icon = MakeIcon(iconId, image, size);
    if (icon) {
        icons_.push_back(icon);
    }
    return icon;
}

void Win32DialogWindow::SetIcon(const IconImage& icon, bool big) {
    // The icon resource the image stands for, when the module names it.
    int iconId = 0;
    // The image is matched by address, so one obtained from FindIcon can be recognised, while a
    // copy keeps iconId 0.
    for (const auto& [id, image] : resources_.Icons()) {
        if (&image == &icon) {
            iconId = id;
        }
    }
    const HICON handle = IconFor(&icon, iconId, big);
    // A failed icon leaves the one already shown in place.
    if (!handle) {
        return;
    }
    if (big) {
        // Kept for PaintMinimised and WM_QUERYDRAGICON, which need the handle itself.
        bigIcon_ = handle;
    }
    ::SendMessageW(hwnd_, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(handle));
}

void Win32DialogWindow::PlaceInitially() {
    // Must come before centring, because it may change the size the centre is worked out from.
    FitToWorkArea();
    // Centred on the owner when it is on the screen, otherwise on the work
    // area of the screen the window is on.
    RECT area{};
    const HWND owner = ::GetWindow(hwnd_, GW_OWNER);
    // A minimised owner still counts as visible, but its rectangle is no useful place to centre
    // on.
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
        ::GetWindowRect(owner, &area);
    } else {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!::GetMonitorInfoW(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
            return;
        }
        area = monitor.rcWork;
    }
    RECT window;
    ::GetWindowRect(hwnd_, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // Over an owner at 500 that is 600 wide, a window of 400 starts at 500 + 200 / 2 = 600. A
    // window wider than the owner starts left of it.
    const int x = area.left + (area.right - area.left - width) / 2;
    const int y = area.top + (area.bottom - area.top - height) / 2;
    ::SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // An owner near the edge of the screen can put the centred window partly outside.
    KeepInWorkArea();
}

void Win32DialogWindow::FocusFirstTabStop() {
    for (const ControlEntry& entry : controls_) {
        const LONG_PTR style = ::GetWindowLongPtrW(entry.handle, GWL_STYLE);
        // IsWindowVisible also looks at the parents, so no control qualifies while the dialog
        // itself is hidden: it has to be shown first. WM_NEXTDLGCTL is used for the focus because
        // it also updates the default button, which SetFocus does not.
        if ((style & WS_TABSTOP) && ::IsWindowEnabled(entry.handle) && ::IsWindowVisible(entry.handle)) {
            ::SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(entry.handle), TRUE);
            return;
        }
    }
}

int Win32DialogWindow::ClientWidth() const {
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    return client.right - client.left;
}

int Win32DialogWindow::ClientHeight() const {
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    return client.bottom - client.top;
}

PixelRect Win32DialogWindow::FrameRect() const {
    RECT rect{};
    ::GetWindowRect(hwnd_, &rect);
    // In screen coordinates and with the frame included, unlike ClientWidth and ClientHeight.
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

PixelRect Win32DialogWindow::WorkArea() const {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!::GetMonitorInfoW(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor)) {
        // An empty rectangle tells the caller that the monitor could not be queried.
        return {};
    }
    const RECT& area = monitor.rcWork;
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

int Win32DialogWindow::FocusedControlId() const {
    const HWND focus = ::GetFocus();
    for (const ControlEntry& entry : controls_) {
        // The focus may lie in a window inside the control, which counts as the control having it.
        if (focus && (entry.handle == focus || ::IsChild(entry.handle, focus))) {
            return entry.control->Id();
        }
    }
    return kNoControlId;
}

// ---- The system menu ----------------------------------------------------------------

bool Win32DialogWindow::HasSystemMenu() const {
    return template_.HasStyle(dialog_style::kSystemMenu);
}

void Win32DialogWindow::AppendMenuSeparator() {
    // FALSE gives the window's own copy of the system menu, which may be changed without touching
    // other windows.
    if (const HMENU menu = ::GetSystemMenu(hwnd_, FALSE)) {
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
}

// The id has to stay below 0xF000, or HandleMessage takes the choice for one of the system's
// commands and does not report it.
void Win32DialogWindow::AppendMenuItem(int id, const std::string& text) {
    if (const HMENU menu = ::GetSystemMenu(hwnd_, FALSE)) {
        ::AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(id), WidenLossy(text).c_str());
    }
}

// Lists the items in menu order, the system's as well as the appended ones; without a system menu
// the list is empty.
std::vector<MenuItem> Win32DialogWindow::MenuItems() const {
    std::vector<MenuItem> items;
    const HMENU menu = HasSystemMenu() ? ::GetSystemMenu(hwnd_, FALSE) : nullptr;
    const int count = menu ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = text;
        // Up to 255 characters are asked for, so the zeroed array still ends in a null.
        info.cch = static_cast<UINT>(std::size(text) - 1);
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) {
            continue;
        }
        MenuItem item;
        item.separator = (info.fType & MFT_SEPARATOR) != 0;
        // A separator has neither id nor text worth reading, so both keep their defaults.
        if (!item.separator) {
            item.id = static_cast<int>(info.wID);
            item.text = Narrow(std::wstring_view(text, wcsnlen(text, std::size(text))));
        }
        items.push_back(item);
    }
    return items;
}

bool Win32DialogWindow::ChooseMenuItem(int id) {
    const HMENU menu = HasSystemMenu() ? ::GetSystemMenu(hwnd_, FALSE) : nullptr;
    if (!menu) {
        return false;
    }
    const UINT state = ::GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND);
    // GetMenuState answers -1 for an id the menu does not have. Disabled and greyed items are
    // refused, as they would be for the user.
    if (state == static_cast<UINT>(-1) || (state & (MF_DISABLED | MF_GRAYED | MF_SEPARATOR))) {
        return false;
    }
    // What the menu sends when the user chooses the item.
    ::SendMessageW(hwnd_, WM_SYSCOMMAND, static_cast<WPARAM>(id), 0);
    return true;
}

// ---- Input as the user gives it ---------------------------------------------------------

bool Win32DialogWindow::ClickButton(int id, bool posted) {
    // The template tells whether the id is a push button, the window whether it can be clicked
    // now; a hidden or disabled button is refused, as it would be with a mouse.
    const ControlTemplate* control = template_.FindControl(id);
    const HWND button = ControlHandle(id);
    if (!control || !IsPushButton(control->kind) || !button || !::IsWindowVisible(button) ||
        !::IsWindowEnabled(button)) {
        return false;
    }
    RECT client;
    ::GetClientRect(button, &client);
    // The middle of the button in its client coordinates: 75 by 23 gives (37, 11). The button
    // counts a click only if it is released over it.
    const LPARAM at = MAKELPARAM((client.right - client.left) / 2, (client.bottom - client.top) / 2);
    // Posted clicks wait for the message loop, so this returns before the command runs. Sent ones
    // are handled before it returns, and the dialog may be gone by then.
    if (posted) {
        ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::PostMessageW(button, WM_LBUTTONUP, 0, at);
    } else {
        ::SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
        // The press alone can already lead to the window being destroyed.
        if (::IsWindow(button)) {
            ::SendMessageW(button, WM_LBUTTONUP, 0, at);
        }
    }
    return true;
}

void Win32DialogWindow::PressKey(int virtualKey, bool posted) {
    const HWND focus = ::GetFocus();
    // A key goes to the focused window if that belongs to this dialog, otherwise to the dialog
    // itself, so that keys do not stray into another window.
    const HWND target = focus && (focus == hwnd_ || ::IsChild(hwnd_, focus)) ? focus : hwnd_;
    const WPARAM key = static_cast<WPARAM>(virtualKey);
    if (posted) {
        ::PostMessageW(target, WM_KEYDOWN, key, KeyParam(virtualKey, false));
        ::PostMessageW(target, WM_KEYUP, key, KeyParam(virtualKey, true));
        return;
    }
    // Handled now, as the modal loop would handle the key.
    MSG down{target, WM_KEYDOWN, key, KeyParam(virtualKey, false), static_cast<DWORD>(::GetMessageTime()), {}};
    // Takes the key through the dialog manager, as a plain SendMessageW would not. A character
    // that comes of it is posted, and arrives when the queue is next read.
    ProcessMessage(down);
    // Enter or Esc may have closed the dialog, which leaves no window for the key-up.
    if (::IsWindow(target)) {
        MSG up{target, WM_KEYUP, key, KeyParam(virtualKey, true), static_cast<DWORD>(::GetMessageTime()), {}};
        ProcessMessage(up);
    }
}

void Win32DialogWindow::CloseBox() {
    // What the close box sends; a window without one ignores it.
    ::SendMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace kanafix::ui::win32

namespace kanafix::ui {

DialogWindow* CreateDialogWindow(const DialogTemplate& dialogTemplate,
                                 const ResourceModule& resources, DialogWindow* parent,
                                 bool /*modal*/, WindowEvents& events) {
    // Null for a missing parent as well as for one of another window class; the dialog then has no
    // owner. The modal argument plays no part here, since a dialog becomes modal through
    // RunModalLoop.
    auto* owner = dynamic_cast<win32::Win32DialogWindow*>(parent);
    return win32::Win32DialogWindow::Create(dialogTemplate, resources, owner ? owner->Handle() : nullptr,
                                            events);
}

}  // namespace kanafix::ui
