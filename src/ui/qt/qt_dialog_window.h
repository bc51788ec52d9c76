// A dialog window built from a template with Qt widgets: its life, its
// controls by id, placement and focus, the window menu, the modal loop and
// the dialog keys. The widgets are made in qt_template, keys and clicks are
// sent by qt_input, the picture of the window is saved by qt_image.
#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>
#include <vector>

#include "ui/backend.h"
#include "ui/fit_layout.h"
#include "ui/qt/qt_template.h"

class QAction;
class QEventLoop;

namespace kanafix::ui::qt {

class QtDialogWindow : public QDialog, public DialogWindow {
public:
    QtDialogWindow(const DialogTemplate& dialogTemplate, const ResourceModule& resources,
                   QWidget* parent, bool modal, WindowEvents& events);
    ~QtDialogWindow() override;

    // ---- DialogWindow ------------------------------------------------------
    const DialogTemplate& Template() const override { return template_; }
    std::string Caption() const override;
    DialogBaseUnits BaseUnits() const override { return baseUnits_; }
    ControlWindow* FindControl(int id) override;
    std::vector<ControlWindow*> Controls() override;
    void Show(bool show) override;
    bool IsVisible() const override;
    void Repaint() override;
    void SetIcon(const IconImage& icon, bool big) override;
    void PlaceInitially() override;
    void FocusFirstTabStop() override;
    int ClientWidth() const override { return width(); }
    int ClientHeight() const override { return height(); }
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

    // Hands a key-down to the dialog's pre-translation; true consumes it.
    bool PreTranslateKey(int virtualKey);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void reject() override;

private:
    QWidget* WidgetOf(int id) const;
    QAction* AddMenuAction(int id, const QString& text);
    // Lays the window out to fit its screen's work area (fitted from the
    // layout it was built with; unchanged where that fits).
    void FitToWorkArea();

    DialogTemplate template_;
    WindowEvents* events_;
    DialogBaseUnits baseUnits_;
    std::vector<QtControlEntry> controls_;
    std::vector<QAction*> menu_;  // children of this window
    QEventLoop* modalLoop_ = nullptr;
    bool exitRequested_ = false;
    bool designRecorded_ = false;
    DialogLayout designed_;
    std::vector<PixelSize> minimum_;
};

}  // namespace kanafix::ui::qt
