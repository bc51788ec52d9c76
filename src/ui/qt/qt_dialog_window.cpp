/*
 * Shows a dialog template as a QDialog and reports what the user does through WindowEvents,
 * leaving decisions to the dialog behind it. The constructor turns dialog units into pixels and
 * makes the controls in template order; the other methods look them up, fit them to the screen or
 * send them input. Commands, menu choices and close requests become event calls, and closing or
 * rejecting the window does not hide it by itself. The modal loop ends when ExitModalLoop is
 * called, and that call may come before the loop starts.
 */
#include "ui/qt/qt_dialog_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <memory>
#include <utility>

#include "ui/dialog_keys.h"
#include "ui/qt/qt_child.h"
#include "ui/qt/qt_fonts.h"
#include "ui/qt/qt_icons.h"
#include "ui/qt/qt_input.h"
#include "ui/qt/qt_key_pretranslator.h"
#include "ui/qt/qt_text.h"

namespace kanafix::ui::qt {

QtDialogWindow::QtDialogWindow(const DialogTemplate& dialogTemplate, const ResourceModule& resources,
                               QWidget* parent, bool modal, WindowEvents& events)
    : QDialog(parent, WindowFlagsFor(dialogTemplate)), template_(dialogTemplate), events_(&events) {
    EnsureKeyPreTranslator();
    // Closing must not delete the window, whose end is decided by Destroy or by its Qt parent.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(ToQString(template_.caption));
    // The font has to be set before the base units are measured from it, and those units are
    // needed for the window size and for each control made below.
    setFont(DialogFont(template_.fontFace, template_.pointSize));
    baseUnits_ = MeasureBaseUnits(font());
    const QSize size(DialogUnitsToPixelsX(template_.cx, baseUnits_),
                     DialogUnitsToPixelsY(template_.cy, baseUnits_));
    if (template_.HasStyle(dialog_style::kModalFrame)) {
        // A fixed size blocks plain resizing, so FitToWorkArea must also use setFixedSize for this
        // style.
        setFixedSize(size);
    } else {
        resize(size);
    }
    setSizeGripEnabled(false);
    if (modal) {
        setWindowModality(Qt::ApplicationModal);
    }
    // controls_ keeps the template's order, which FitToWorkArea relies on to match rectangles by
    // index and FocusFirstTabStop to find the first stop.
    for (const ControlTemplate& control : template_.controls) {
        controls_.push_back(MakeControl(this, control, resources, baseUnits_,
                                        [this](int id) { events_->OnWindowCommand(id); }));
    }
    if (HasSystemMenu()) {
        // The window menu starts with the item the close box stands for.
        AddMenuAction(kScClose, QStringLiteral("閉じる(&C)"));
    }
}

QtDialogWindow::~QtDialogWindow() {
    if (modalLoop_) {
        modalLoop_->exit(0);
    }
    events_->OnWindowDestroyed();
}

std::string QtDialogWindow::Caption() const {
    return FromQString(windowTitle());
}

ControlWindow* QtDialogWindow::FindControl(int id) {
    // Controls without an id share this value, so a search for it would return an arbitrary one of
    // them.
    if (id == kNoControlId) {
        return nullptr;
    }
    for (QtControlEntry& entry : controls_) {
        if (entry.control->Id() == id) {
            return entry.control.get();
        }
    }
    return nullptr;
}

std::vector<ControlWindow*> QtDialogWindow::Controls() {
    std::vector<ControlWindow*> controls;
    for (QtControlEntry& entry : controls_) {
        controls.push_back(entry.control.get());
    }
    return controls;
}

QWidget* QtDialogWindow::WidgetOf(int id) const {
    for (const QtControlEntry& entry : controls_) {
        if (id != kNoControlId && entry.control->Id() == id) {
            return entry.widget;
        }
    }
    return nullptr;
}

void QtDialogWindow::Show(bool show) {
    setVisible(show);
}

bool QtDialogWindow::IsVisible() const {
    return isVisible();
}

void QtDialogWindow::Repaint() {
    repaint();
}

void QtDialogWindow::SetIcon(const IconImage& icon, bool /*big*/) {
    const QPixmap pixmap = PixmapOf(icon);
    // An icon that gives no pixmap leaves the present window icon in place.
    if (!pixmap.isNull()) {
        setWindowIcon(QIcon(pixmap));
    }
}

void QtDialogWindow::FitToWorkArea() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    // The design and the minimum sizes are recorded on the first call only. Later calls start from
    // them again and not from an already reduced layout, so a window that was shrunk regains its
    // size when the work area grows.
    if (!designRecorded_) {
        designed_.client = {width(), height()};
        for (const QtControlEntry& entry : controls_) {
            const QRect rect = entry.widget->geometry();
            designed_.controls.push_back({rect.x(), rect.y(), rect.width(), rect.height()});
        }
        const QFontMetrics metrics(font());
        minimum_ = MinimumSizes(template_, designed_, baseUnits_, [&metrics](const std::string& line) {
            return metrics.horizontalAdvance(ToQString(line));
        });
        designRecorded_ = true;
    }
    // The frame is known once the window has been shown; none before.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QRect area = screen->availableGeometry();
    const DialogLayout fitted = FitLayout(designed_, minimum_, {frame.width(), frame.height()},
                                          {area.width(), area.height()},
                                          BlankKept(baseUnits_));
    const QSize client(fitted.client.width, fitted.client.height);
    if (client != size()) {
        if (template_.HasStyle(dialog_style::kModalFrame)) {
            setFixedSize(client);
        } else {
            resize(client);
        }
    }
    for (size_t i = 0; i < controls_.size() && i < fitted.controls.size(); ++i) {
        const PixelRect& rect = fitted.controls[i];
        controls_[i].widget->setGeometry(rect.x, rect.y, rect.width, rect.height);
    }
}

void QtDialogWindow::PlaceInitially() {
    // Fitting comes first, because the centring below uses the window's final width and height.
    FitToWorkArea();
    // Centred on the owner when it is on the screen, otherwise on the screen's
    // work area.
    QRect area;
    if (parentWidget() && parentWidget()->isVisible()) {
        area = parentWidget()->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) {
        // Half the size is taken off the centre: a 400 by 300 window centred on (960, 540) goes to
        // (760, 390).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

PixelRect QtDialogWindow::FrameRect() const {
    const QRect frame = frameGeometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

PixelRect QtDialogWindow::WorkArea() const {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    return {area.x(), area.y(), area.width(), area.height()};
}

void QtDialogWindow::FocusFirstTabStop() {
    for (const QtControlEntry& entry : controls_) {
        // Disabled controls are passed over. When none qualifies, the focus stays as it was.
        if (entry.tabStop && entry.widget->isEnabled()) {
            entry.widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

bool QtDialogWindow::HasSystemMenu() const {
    return template_.HasStyle(dialog_style::kSystemMenu);
}

// The id is stored as the action's data, where MenuItems and ChooseMenuItem read it. A click in
// the context menu and ChooseMenuItem both trigger the action, so they reach the same event.
QAction* QtDialogWindow::AddMenuAction(int id, const QString& text) {
    auto* action = MakeChild<QAction>(text, this);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { events_->OnWindowSysCommand(id); });
    menu_.push_back(action);
    return action;
}

void QtDialogWindow::AppendMenuSeparator() {
    auto* separator = MakeChild<QAction>(this);
    separator->setSeparator(true);
    menu_.push_back(separator);
}

void QtDialogWindow::AppendMenuItem(int id, const std::string& text) {
    AddMenuAction(id, ToQString(text));
}

std::vector<MenuItem> QtDialogWindow::MenuItems() const {
    std::vector<MenuItem> items;
    for (const QAction* action : menu_) {
        MenuItem item;
        item.separator = action->isSeparator();
        if (!item.separator) {
            item.id = action->data().toInt();
            item.text = FromQString(action->text());
        }
        items.push_back(item);
    }
    return items;
}

void QtDialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (!HasSystemMenu() || menu_.empty()) {
        QDialog::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    // By default Qt hides separators at the ends of a menu and merges neighbouring ones; this
    // shows the menu just as it was built.
    menu.setSeparatorsCollapsible(false);
    for (QAction* action : menu_) {
        // The window owns the actions and the menu only displays them, so they remain when this
        // temporary menu goes.
        menu.addAction(action);
    }
    menu.exec(event->globalPos());
}

bool QtDialogWindow::ChooseMenuItem(int id) {
    for (QAction* action : menu_) {
        // Separators carry no id, and their empty data would read as 0, so they are excluded
        // before the comparison.
        if (!action->isSeparator() && action->data().toInt() == id && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

void QtDialogWindow::RunModalLoop() {
    // The dialog was ended before its loop began. Entering the loop now would wait for an exit
    // that has already been asked for; the flag is cleared so that a later run is not skipped.
    if (exitRequested_) {
        exitRequested_ = false;
        return;
    }
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    exitRequested_ = false;
}

void QtDialogWindow::ExitModalLoop() {
    if (modalLoop_) {
        modalLoop_->exit(0);
    } else {
        // No loop is running yet, so the request is kept for RunModalLoop to find.
        exitRequested_ = true;
    }
}

void QtDialogWindow::Destroy() {
    // Deletes the window at the end of this scope, so it must have been made with new, and the
    // caller must not use the pointer afterwards.
    const std::unique_ptr<QtDialogWindow> doomed(this);
}

void QtDialogWindow::Post(std::function<void()> task) {
    // A zero timer runs the task from the event loop, after the current call has returned. With
    // the window as context, Qt drops the task if the window is destroyed first.
    QTimer::singleShot(0, this, std::move(task));
}

bool QtDialogWindow::ClickButton(int id, bool posted) {
    // The cast gives null both for an unknown id and for a control that is not a push button.
    // Those cases, like a hidden or disabled button, return false without a click.
    auto* button = qobject_cast<QPushButton*>(WidgetOf(id));
    if (!button || !button->isVisible() || !button->isEnabled()) {
        return false;
    }
    SendClick(button, posted);
    return true;
}

void QtDialogWindow::PressKey(int virtualKey, bool posted) {
    // With no control focused, the key goes to the window itself.
    QWidget* target = focusWidget() ? focusWidget() : this;
    SendKey(target, virtualKey, posted);
}

void QtDialogWindow::CloseBox() {
    // Arrives in closeEvent, so without a system menu this has no effect.
    close();
}

int QtDialogWindow::FocusedControlId() const {
    const QWidget* focused = focusWidget();
    for (const QtControlEntry& entry : controls_) {
        if (entry.widget == focused) {
            return entry.control->Id();
        }
    }
    return kNoControlId;
}

bool QtDialogWindow::PreTranslateKey(int virtualKey) {
    return events_->OnWindowPreTranslate(Message{kWmKeyDown, virtualKey});
}

void QtDialogWindow::keyPressEvent(QKeyEvent* event) {
    const int virtualKey = VirtualKeyOf(*event);
    // A focused button counts only while it is enabled; otherwise DialogKey is told that no button
    // has the focus.
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    const int focusedButton =
        focused && focused->isEnabled() ? FocusedControlId() : kNoControlId;
    const DialogKeyAction action = DialogKey(virtualKey, focusedButton, DefaultButtonId(template_));
    if (!action.handled) {
        // Calls QWidget's handler and skips QDialog's, whose own Enter and Escape handling would
        // compete with DialogKey.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!action.pressButton) {
        events_->OnWindowCommand(action.command);
        return;
    }
    auto* button = qobject_cast<QPushButton*>(WidgetOf(action.command));
    // The event was accepted above, so a key meant for a hidden or disabled button is used up
    // without effect.
    if (button && button->isVisible() && button->isEnabled()) {
        button->click();
    }
}

void QtDialogWindow::closeEvent(QCloseEvent* event) {
    // The window stays until its dialog ends; the close box asks to cancel.
    event->ignore();
    if (HasSystemMenu()) {
        events_->OnWindowSysCommand(kScClose);
    }
}

// QDialog would hide the window here. Sending the cancel command instead lets the dialog's handler
// decide whether it ends.
void QtDialogWindow::reject() {
    events_->OnWindowCommand(kIdCancel);
}

}  // namespace kanafix::ui::qt

namespace kanafix::ui {

DialogWindow* CreateDialogWindow(const DialogTemplate& dialogTemplate,
                                 const ResourceModule& resources, DialogWindow* parent,
                                 bool modal, WindowEvents& events) {
    // Qt widgets cannot be made without a QApplication, so callers must expect null.
    if (!qApp) {
        return nullptr;
    }
    // Gives null for a missing parent, and the new window is then top-level, with no Qt parent to
    // delete it; Destroy has to be called.
    QWidget* parentWidget = dynamic_cast<qt::QtDialogWindow*>(parent);
    return qt::MakeChild<qt::QtDialogWindow>(dialogTemplate, resources, parentWidget, modal, events);
}

}  // namespace kanafix::ui
