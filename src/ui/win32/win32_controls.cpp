/*
 * Drives native child windows through window messages, behind the interfaces that the dialogs use.
 * MakeControlWindow picks the wrapper class by the template's kind, and the wrapper holds the
 * window handle without owning it. Texts go out as wide characters and come back narrowed; what
 * SetText was given stays in text_, while counts, ranges, rows and column headings are asked of
 * the window anew. For a list view that shortens its paths, ItemTip sends the dialog the
 * notification the control itself would send, so the answer comes from the dialog's own handler.
 */
#include "ui/win32/win32_controls.h"

#include <algorithm>
#include <cwchar>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>

#include "ui/win32/win32_text.h"

namespace kanafix::ui::win32 {

namespace {

// The text of a wide-character query that first answers its length.
std::string QueryText(int length, const std::function<void(wchar_t*, int)>& query) {
    // LB_ERR (-1) for a bad index ends here too, so a failed query reads as an empty text.
    if (length <= 0) {
        return {};
    }
    // One character more than the length, for the terminating null that the query writes.
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    query(buffer.data(), length + 1);
    // The text ends at its first null and not at the announced length, because a list box may
    // announce more than the text needs.
    return Narrow(std::wstring_view(buffer.c_str(), wcsnlen(buffer.c_str(), buffer.size())));
}

}  // namespace

template <typename Interface>
void Win32Control<Interface>::SetText(const std::string& text) {
    text_ = text;
    // An edit window gets its line breaks converted for display; text_ keeps the given form, and
    // Text() answers from there.
    const std::string shown = kind_ == ControlKind::Edit ? WithEditLineBreaks(text) : text;
    ::SetWindowTextW(window_, WidenLossy(shown).c_str());
}

template <typename Interface>
RECT Win32Control<Interface>::Bounds() const {
    // GetWindowRect answers in screen coordinates. The rectangle is then passed as its two corner
    // points, so that one call moves both into the parent's client area.
    RECT rect{};
    ::GetWindowRect(window_, &rect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(window_), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// SetText and Bounds are defined in this source and not in the header, so other sources can link
// to them for these interfaces. A control class over a further interface needs its own line here.
template class Win32Control<ControlWindow>;
template class Win32Control<EditWindow>;
template class Win32Control<ProgressBarWindow>;
template class Win32Control<ListBoxWindow>;
template class Win32Control<ListViewWindow>;

// ---- Edit --------------------------------------------------------------------

bool Win32Edit::WrapsLines() const {
    const LONG_PTR style = ::GetWindowLongPtrW(window_, GWL_STYLE);
    // A multiline edit wraps at its right edge unless it scrolls sideways by itself.
    return (style & ES_MULTILINE) != 0 && (style & ES_AUTOHSCROLL) == 0;
}

bool Win32Edit::IsReadOnly() const {
    return (::GetWindowLongPtrW(window_, GWL_STYLE) & ES_READONLY) != 0;
}

// ---- Progress bar ------------------------------------------------------------

void Win32ProgressBar::SetPos(int position) {
    ::SendMessageW(window_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

int Win32ProgressBar::Pos() const {
    return static_cast<int>(::SendMessageW(window_, PBM_GETPOS, 0, 0));
}

int Win32ProgressBar::RangeMin() const {
    // TRUE asks for the low limit; RangeMax passes FALSE for the high one.
    return static_cast<int>(::SendMessageW(window_, PBM_GETRANGE, TRUE, 0));
}

int Win32ProgressBar::RangeMax() const {
    return static_cast<int>(::SendMessageW(window_, PBM_GETRANGE, FALSE, 0));
}

// ---- List box ----------------------------------------------------------------

int Win32ListBox::InsertString(int index, const std::string& text) {
    const std::wstring wide = WidenLossy(text);
    // A sorted list box sorts only the rows that are added, not inserted.
    const bool sorted = (::GetWindowLongPtrW(window_, GWL_STYLE) & LBS_SORT) != 0;
    // Index -1 means the end of the list: LB_INSERTSTRING appends there, while a sorted box needs
    // LB_ADDSTRING to find the row's place. An index of 0 or more is obeyed even in a sorted box.
    const LRESULT at = sorted && index < 0
                           ? ::SendMessageW(window_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()))
                           : ::SendMessageW(window_, LB_INSERTSTRING, static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(wide.c_str()));
    // LB_ERR (-1) and LB_ERRSPACE (-2) both come back as -1.
    return at < 0 ? -1 : static_cast<int>(at);
}

int Win32ListBox::Count() const {
    return static_cast<int>(::SendMessageW(window_, LB_GETCOUNT, 0, 0));
}

std::string Win32ListBox::ItemText(int index) const {
    const int length = static_cast<int>(::SendMessageW(window_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
    return QueryText(length, [&](wchar_t* buffer, int) {
        ::SendMessageW(window_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    });
}

bool Win32ListBox::AllowsSelection() const {
    return (::GetWindowLongPtrW(window_, GWL_STYLE) & LBS_NOSEL) == 0;
}

int Win32ListBox::SelectedCount() const {
    return ::SendMessageW(window_, LB_GETCURSEL, 0, 0) == LB_ERR ? 0 : 1;
}

// ---- List view -----------------------------------------------------------------

int Win32ListView::InsertColumn(int index, const std::string& heading, int format, int width,
                                int subItem) {
    // LVCOLUMNW takes a writable pointer, hence a local copy that lives until the message is
    // answered.
    std::wstring text = WidenLossy(heading);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = format;
    column.cx = width;
    column.pszText = text.data();
    column.iSubItem = subItem;
    return static_cast<int>(::SendMessageW(window_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                                           reinterpret_cast<LPARAM>(&column)));
}

int Win32ListView::ColumnCount() const {
    const HWND header = reinterpret_cast<HWND>(::SendMessageW(window_, LVM_GETHEADER, 0, 0));
    // The columns are counted by the header window; a list without one has 0.
    return header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::string Win32ListView::ColumnHeading(int index) const {
    wchar_t buffer[260] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = buffer;
    // Room for 259 characters and the null; a longer heading is cut.
    column.cchTextMax = static_cast<int>(std::size(buffer));
    if (!::SendMessageW(window_, LVM_GETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column))) {
        return {};
    }
    return Narrow(std::wstring_view(column.pszText, wcsnlen(column.pszText, std::size(buffer))));
}

int Win32ListView::ColumnWidth(int index) const {
    return static_cast<int>(::SendMessageW(window_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index), 0));
}

Win32ListView::Win32ListView(const ControlTemplate& control, HWND window) : Win32Control(control, window) {
    // Mask 0 with style 0 clears the extended styles except those of OwnStyles, so the tips are on
    // from the start.
    SetExtendedStyle(0, 0);
}

// A list that shortens its texts keeps the tips that show them whole,
// whatever the dialog sets; they are not among the styles it reads back.
uint32_t Win32ListView::OwnStyles() const {
    return HasStyle(control_style::kPathEllipsis) ? LVS_EX_INFOTIP : 0;
}

void Win32ListView::SetExtendedStyle(uint32_t mask, uint32_t style) {
    // The own bits go into both mask and style, so a caller cannot switch them off: mask
    // LVS_EX_INFOTIP with style 0 still leaves the tips on. Mask 0 has to stay 0, which the list
    // view takes as "replace all the styles".
    const uint32_t own = OwnStyles();
    ::SendMessageW(window_, LVM_SETEXTENDEDLISTVIEWSTYLE, mask == 0 ? 0 : (mask | own), style | own);
}

uint32_t Win32ListView::ExtendedStyle() const {
    return static_cast<uint32_t>(::SendMessageW(window_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)) & ~OwnStyles();
}

int Win32ListView::InsertItem(int index, const std::string& text) {
    std::wstring wide = WidenLossy(text);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = wide.data();
    return static_cast<int>(::SendMessageW(window_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

int Win32ListView::ItemCount() const {
    return static_cast<int>(::SendMessageW(window_, LVM_GETITEMCOUNT, 0, 0));
}

std::wstring ListItemText(HWND list, int item, int subItem) {
    // The list view answers with as much as fits: grow until the text fits.
    for (size_t size = 1024; size <= (1u << 20); size *= 4) {
        std::wstring buffer(size, L'\0');
        LVITEMW query{};
        query.iSubItem = subItem;
        query.pszText = buffer.data();
        query.cchTextMax = static_cast<int>(size);
        const LRESULT length = ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item),
                                              reinterpret_cast<LPARAM>(&query));
        // A text of 1023 characters fills the first buffer exactly as a longer one cut short
        // would, so an answer of 1023 is tried again with 4096. The last size is 1048576; a text
        // that does not fit there gives an empty result.
        if (length < static_cast<LRESULT>(size) - 1) {
            // Drops the unused nulls, so that size() is the length of the text.
            buffer.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
            return buffer;
        }
    }
    return {};
}

std::string Win32ListView::ItemText(int item, int subItem) const {
    if (item < 0 || item >= ItemCount() || subItem < 0) {
        return {};
    }
    return Narrow(ListItemText(window_, item, subItem));
}

std::string Win32ListView::ItemTip(int item) const {
    // The same style that makes OwnStyles turn on the tips; other lists have none to ask for.
    if (!HasStyle(control_style::kPathEllipsis) || item < 0 || item >= ItemCount()) {
        return {};
    }
    // Asked of the dialog as the list view asks when the mouse rests on a row.
    std::wstring buffer(INFOTIPSIZE, L'\0');
    NMLVGETINFOTIPW tip{};
    tip.hdr.hwndFrom = window_;
    tip.hdr.idFrom = static_cast<UINT_PTR>(id_);
    tip.hdr.code = LVN_GETINFOTIPW;
    tip.pszText = buffer.data();
    tip.cchTextMax = static_cast<int>(buffer.size());
    tip.iItem = item;
    ::SendMessageW(::GetParent(window_), WM_NOTIFY, static_cast<WPARAM>(id_), reinterpret_cast<LPARAM>(&tip));
    // The message was sent, not posted, so the dialog has filled the buffer by now. Without an
    // answer it still holds nulls and the tip is empty.
    return Narrow(std::wstring_view(buffer.c_str(), wcsnlen(buffer.c_str(), buffer.size())));
}

int Win32ListView::SelectedCount() const {
    return static_cast<int>(::SendMessageW(window_, LVM_GETSELECTEDCOUNT, 0, 0));
}

// ---- Making them ---------------------------------------------------------------

std::unique_ptr<ControlWindow> MakeControlWindow(const ControlTemplate& control, HWND window) {
    switch (control.kind) {
    case ControlKind::Edit:
        return std::make_unique<Win32Edit>(control, window);
    case ControlKind::ProgressBar:
        return std::make_unique<Win32ProgressBar>(control, window);
    case ControlKind::ListBox:
        return std::make_unique<Win32ListBox>(control, window);
    case ControlKind::ListView:
        return std::make_unique<Win32ListView>(control, window);
    default:
        // The remaining kinds need no more than the shared behaviour of Win32Control.
        return std::make_unique<Win32PlainControl>(control, window);
    }
}

}  // namespace kanafix::ui::win32
