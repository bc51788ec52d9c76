/*
 * Serialises a framework dialog description into the binary form the dialog manager parses.
 * BuildDialogTemplate writes a header and then one item per control through TemplateWriter, which
 * gathers 16-bit words and hands them back as DWORDs. The style functions translate the
 * framework's flags into window styles on the way. The format has no field names or offsets, so
 * the order and width of the writes are the format: one word too many or too few shifts everything
 * after it.
 */
#include "ui/win32/win32_template.h"

#include <cstring>
#include <string>

#include "ui/win32/win32_text.h"
#include "ui/win32/win32_windows.h"

namespace kanafix::ui::win32 {

namespace {

// Atoms of the system's control classes in a dialog template.
constexpr uint16_t kButtonAtom = 0x0080;
constexpr uint16_t kEditAtom = 0x0081;
constexpr uint16_t kStaticAtom = 0x0082;
constexpr uint16_t kListBoxAtom = 0x0083;

// Collects 16-bit words; the result is padded to whole DWORDs.
class TemplateWriter {
public:
    void Word(uint16_t value) { words_.push_back(value); }
    // Low word first, as a little-endian DWORD lies in memory: 0x00010002 is written as 0x0002,
    // 0x0001.
    void Dword(uint32_t value) {
        Word(static_cast<uint16_t>(value & 0xFFFF));
        Word(static_cast<uint16_t>(value >> 16));
    }
    // Keeps the two's complement bits of a negative coordinate: -1 becomes 0xFFFF.
    void Short(int value) { Word(static_cast<uint16_t>(static_cast<int16_t>(value))); }
    // Writes the terminating zero even for an empty text, which is then that single word.
    void Text(const std::wstring& text) {
        for (const wchar_t c : text) {
            Word(static_cast<uint16_t>(c));
        }
        Word(0);
    }
    // The leading 0xFFFF tells the dialog manager that a class atom follows instead of the
    // characters of a name.
    void Ordinal(uint16_t value) {
        Word(0xFFFF);
        Word(value);
    }
    // Counts from the start of the template: after 13 words one zero is added, after 14 none.
    void AlignToDword() {
        if (words_.size() % 2 != 0) {
            Word(0);
        }
    }
    // Padding first keeps the halved size from dropping an odd last word. The uint32_t storage
    // gives the template its DWORD alignment in memory.
    std::vector<uint32_t> Dwords() {
        AlignToDword();
        std::vector<uint32_t> out(words_.size() / 2);
        std::memcpy(out.data(), words_.data(), words_.size() * sizeof(uint16_t));
        return out;
    }

private:
    std::vector<uint16_t> words_;
};

// True only when all bits of `style` are set, so a flag made of several bits does not match on a
// part of them.
bool Has(const ControlTemplate& control, uint32_t style) {
    return (control.styles & style) == style;
}

}  // namespace

uint32_t DialogStyle(const DialogTemplate& dialogTemplate) {
    namespace ds = dialog_style;
    // DS_SETFONT announces the font fields that BuildDialogTemplate always writes; without it they
    // would be read as the start of the first item.
    uint32_t style = WS_POPUP | DS_SETFONT;
    if (dialogTemplate.HasStyle(ds::kCaption)) style |= WS_CAPTION;
    if (dialogTemplate.HasStyle(ds::kSystemMenu)) style |= WS_SYSMENU;
    if (dialogTemplate.HasStyle(ds::kModalFrame)) style |= DS_MODALFRAME;
    if (dialogTemplate.HasStyle(ds::kCentered)) style |= DS_CENTER;
    if (dialogTemplate.HasStyle(ds::k3DLook)) style |= DS_3DLOOK;
    return style;
}

uint32_t DialogExStyle(const DialogTemplate& dialogTemplate) {
    return dialogTemplate.HasStyle(dialog_style::kAppWindow) ? WS_EX_APPWINDOW : 0;
}

uint32_t ControlStyle(const ControlTemplate& control) {
    namespace cs = control_style;
    uint32_t style = WS_CHILD | WS_VISIBLE;
    if (Has(control, cs::kTabStop)) style |= WS_TABSTOP;
    if (Has(control, cs::kBorder)) style |= WS_BORDER;
    if (Has(control, cs::kVScroll)) style |= WS_VSCROLL;
    // The low style bits mean different things to different window classes, so flags that belong
    // to one class are translated only under its kind.
    switch (control.kind) {
    case ControlKind::DefaultPushButton:
        style |= BS_DEFPUSHBUTTON;
        break;
    case ControlKind::PushButton:
        style |= BS_PUSHBUTTON;
        break;
    case ControlKind::StaticText:
        style |= SS_LEFT;
        if (Has(control, cs::kNoPrefix)) style |= SS_NOPREFIX;
        break;
    case ControlKind::Icon:
        style |= SS_ICON;
        break;
    case ControlKind::Edit:
        style |= ES_LEFT;
        if (Has(control, cs::kMultiLine)) style |= ES_MULTILINE;
        if (Has(control, cs::kReadOnly)) style |= ES_READONLY;
        if (Has(control, cs::kAutoHScroll)) style |= ES_AUTOHSCROLL;
        if (Has(control, cs::kAutoVScroll)) style |= ES_AUTOVSCROLL;
        break;
    case ControlKind::ListBox:
        if (Has(control, cs::kSorted)) style |= LBS_SORT;
        if (Has(control, cs::kNoSelection)) style |= LBS_NOSEL;
        if (Has(control, cs::kNoIntegralHeight)) style |= LBS_NOINTEGRALHEIGHT;
        if (Has(control, cs::kNotify)) style |= LBS_NOTIFY;
        break;
    case ControlKind::ListView:
        style |= LVS_REPORT;
        // The window draws the rows, with the path ellipsis.
        if (Has(control, cs::kPathEllipsis)) style |= LVS_OWNERDRAWFIXED;
        break;
    case ControlKind::ProgressBar:
        if (Has(control, cs::kSmooth)) style |= PBS_SMOOTH;
        break;
    }
    return style;
}

std::vector<uint32_t> BuildDialogTemplate(const DialogTemplate& dialogTemplate) {
    TemplateWriter out;
    out.Word(1);       // dlgVer
    out.Word(0xFFFF);  // signature: an extended template
    out.Dword(0);      // helpID
    // An extended template has the extended style before the style, the reverse of a plain
    // DLGTEMPLATE.
    out.Dword(DialogExStyle(dialogTemplate));
    out.Dword(DialogStyle(dialogTemplate));
    // Must equal the number of items the loop below writes, as the dialog manager reads that many.
    out.Word(static_cast<uint16_t>(dialogTemplate.controls.size()));
    out.Short(0);  // x, y: the window is placed once it is made
    out.Short(0);
    out.Short(dialogTemplate.cx);
    out.Short(dialogTemplate.cy);
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Text(WidenLossy(dialogTemplate.caption));
    out.Word(static_cast<uint16_t>(dialogTemplate.pointSize));
    out.Word(FW_NORMAL);
    // DEFAULT_CHARSET is 1, so the word is 0x0100: in memory the byte 0 for italic, then the byte
    // 1 for the charset.
    out.Word(static_cast<uint16_t>(DEFAULT_CHARSET << 8));  // italic 0, then the charset byte
    out.Text(WidenLossy(dialogTemplate.fontFace));

    for (const ControlTemplate& control : dialogTemplate.controls) {
        // Texts vary in length, so the header or the previous item may end in the middle of a
        // DWORD, while each item has to start on a boundary.
        out.AlignToDword();
        out.Dword(0);  // helpID
        out.Dword(0);  // extended style
        out.Dword(ControlStyle(control));
        out.Short(control.x);
        out.Short(control.y);
        out.Short(control.cx);
        out.Short(control.cy);
        out.Dword(static_cast<uint32_t>(control.id));  // kNoControlId is -1, as IDC_STATIC
        switch (control.kind) {
        case ControlKind::DefaultPushButton:
        case ControlKind::PushButton:
            out.Ordinal(kButtonAtom);
            break;
        case ControlKind::Edit:
            out.Ordinal(kEditAtom);
            break;
        case ControlKind::StaticText:
        case ControlKind::Icon:
            out.Ordinal(kStaticAtom);
            break;
        case ControlKind::ListBox:
            out.Ordinal(kListBoxAtom);
            break;
        case ControlKind::ListView:
            // The common controls have no predefined atom and are named by class string, so their
            // classes must be registered before the dialog is created.
            out.Text(WC_LISTVIEWW);
            break;
        case ControlKind::ProgressBar:
            out.Text(PROGRESS_CLASSW);
            break;
        }
        // The icon is put into its control once the window exists.
        const std::string text = control.kind == ControlKind::Edit ? WithEditLineBreaks(control.text)
                                 : control.kind == ControlKind::Icon ? std::string()
                                                                     : control.text;
        out.Text(WidenLossy(text));
        out.Word(0);  // no creation data
    }
    return out.Dwords();
}

}  // namespace kanafix::ui::win32
