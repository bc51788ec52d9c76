// A dialog window built by the Windows dialog manager from an in-memory
// template. Modal and modeless windows alike are made with
// CreateDialogIndirectParamW; a modal one then runs in RunModalLoop, our own
// message loop, which gives every keyboard message first to the dialog's
// pre-translation and then to IsDialogMessageW, while the thread's other
// windows are disabled.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "ui/backend.h"
#include "ui/fit_layout.h"
#include "ui/win32/win32_windows.h"

namespace kanafix::ui::win32 {

// Where a window at `window` goes so that it lies inside `area`: moved as
// little as possible; one larger than the area keeps its top left corner in.
POINT FitIntoArea(const RECT& window, const RECT& area);

class Win32DialogWindow : public DialogWindow {
public:
    // Builds the window, hidden, owned by `owner` (may be null). Null when the
    // dialog manager cannot make it.
    static Win32DialogWindow* Create(const DialogTemplate& dialogTemplate,
                                     const ResourceModule& resources, HWND owner,
                                     WindowEvents& events);
    Win32DialogWindow(const DialogTemplate& dialogTemplate, const ResourceModule& resources,
                      WindowEvents& events);
    ~Win32DialogWindow() override;

    HWND Handle() const { return hwnd_; }

    // ---- DialogWindow ------------------------------------------------------
    const DialogTemplate& Template() const override { return template_; }
    std::string Caption() const override;
    DialogBaseUnits BaseUnits() const override;
    ControlWindow* FindControl(int id) override;
    std::vector<ControlWindow*> Controls() override;
    void Show(bool show) override;
    bool IsVisible() const override;
    void Repaint() override;
    void SetIcon(const IconImage& icon, bool big) override;
    void PlaceInitially() override;
    void FocusFirstTabStop() override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    PixelRect FrameRect() const override;
    PixelRect WorkArea() const override;
    bool HasSystemMenu() const override;
    void AppendMenuSeparator() override;
    void AppendMenuItem(int id, const std::string& text) override;
    std::vector<MenuItem> MenuItems() const override;
    void RunModalLoop() override;
    void ExitModalLoop() override;
    void Destroy() override;
    void Post(std::function<void()> task) override;
    bool ClickButton(int id, bool posted) override;
    void PressKey(int virtualKey, bool posted) override;
    void CloseBox() override;
    bool ChooseMenuItem(int id) override;
    int FocusedControlId() const override;
    bool SaveImage(const std::string& path) override;

    // One message as a modal loop handles it: the pre-translation of the
    // dialog it is for, the dialog keyboard handling, then its window.
    static void ProcessMessage(MSG& message);

private:
    struct ControlEntry {
        std::unique_ptr<ControlWindow> control;
        HWND handle = nullptr;
    };

    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static Win32DialogWindow* FromHandle(HWND hwnd);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool PreTranslate(MSG& message);
    void AttachControls();
    void PaintMinimised();
    HICON IconFor(const IconImage* image, int iconId, bool big);
    HWND ControlHandle(int id) const;
    // While the owner is hidden, the window gets a taskbar button and the
    // owner's icon (called before it is shown).
    void GiveTaskbarButtonWhileOwnerHidden();
    // Moves the window as little as needed to lie inside its monitor's work
    // area (a window too large for it keeps its top left corner inside).
    void KeepInWorkArea();
    // Lays the window out to fit its monitor's work area (fitted from the
    // layout it had when first placed; unchanged where that fits).
    void FitToWorkArea();
    // Draws a row of a list that shortens its texts in the middle.
    bool DrawListRow(const DRAWITEMSTRUCT& item);
    // The whole text of a list row as the tip of that row.
    bool GiveListTip(NMLVGETINFOTIPW& tip);

    DialogTemplate template_;
    const ResourceModule& resources_;
    WindowEvents* events_;
    HWND hwnd_ = nullptr;
    bool adopted_ = false;  // the window owns this object from now on
    std::vector<ControlEntry> controls_;
    std::deque<std::function<void()>> tasks_;
    std::vector<HICON> icons_;  // made for this window, destroyed with it
    HICON bigIcon_ = nullptr;
    bool exitRequested_ = false;
    bool designRecorded_ = false;
    DialogLayout designed_;             // as the dialog manager made it
    std::vector<PixelSize> minimum_;    // how small each control may get
    bool* destroyedFlag_ = nullptr;  // set while a modal loop runs
};

}  // namespace kanafix::ui::win32
