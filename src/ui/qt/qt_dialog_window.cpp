#include "ui/qt/qt_dialog_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <utility>

#include "ui/dialog_keys.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_fonts.h"
#include "ui/qt/qt_text.h"

namespace kanafix::ui::qt {

namespace {

// A widget owned by its Qt parent from the moment it is made.
template <typename Widget, typename... Args>
Widget* MakeChild(Args&&... args) {
    return std::make_unique<Widget>(std::forward<Args>(args)...).release();
}

Qt::WindowFlags WindowFlagsFor(const DialogTemplate& dialogTemplate) {
    Qt::WindowFlags flags = dialogTemplate.HasStyle(dialog_style::kAppWindow) ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (dialogTemplate.HasStyle(dialog_style::kSystemMenu)) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    return flags;
}

// Read-only fields of a dialog show the dialog's own face colour.
void UseDialogFace(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    widget->setPalette(palette);
}

int VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kVkReturn;
    case Qt::Key_Escape:
        return kVkEscape;
    case Qt::Key_Space:
        return kVkSpace;
    case Qt::Key_Tab:
        return kVkTab;
    default:
        break;
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return key;  // the same codes
    }
    return 0;
}

Qt::Key QtKeyOf(int virtualKey) {
    switch (virtualKey) {
    case kVkReturn:
        return Qt::Key_Return;
    case kVkEscape:
        return Qt::Key_Escape;
    case kVkSpace:
        return Qt::Key_Space;
    case kVkTab:
        return Qt::Key_Tab;
    default:
        return static_cast<Qt::Key>(virtualKey);
    }
}

QString KeyText(Qt::Key key) {
    switch (key) {
    case Qt::Key_Return:
        return QStringLiteral("\r");
    case Qt::Key_Escape:
        return QString(QChar(0x1B));
    case Qt::Key_Space:
        return QStringLiteral(" ");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    default:
        return QString();
    }
}

// Hands every key-down to the pre-translation of the dialog whose window it
// is bound for, once, at its first receiver (the focused control).
class KeyPreTranslator : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        auto* window = dynamic_cast<QtDialogWindow*>(widget->window());
        if (!window) {
            return false;
        }
        QWidget* first = window->focusWidget() ? window->focusWidget() : window;
        if (widget != first) {
            return false;  // the same key on its way up to the parents
        }
        const int virtualKey = VirtualKeyOf(*static_cast<QKeyEvent*>(event));
        return virtualKey != 0 && window->PreTranslateKey(virtualKey);
    }
};

void EnsureKeyPreTranslator() {
    static QPointer<KeyPreTranslator> translator;
    if (!translator && qApp) {
        translator = MakeChild<KeyPreTranslator>(qApp);
        qApp->installEventFilter(translator);
    }
}

QPixmap PixmapOf(const IconImage& icon) {
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.argb.size() < static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height)) {
        return QPixmap();
    }
    const QImage image(reinterpret_cast<const uchar*>(icon.argb.data()), icon.width, icon.height,
                       icon.width * 4, QImage::Format_ARGB32);
    return QPixmap::fromImage(image.copy());
}

}  // namespace

QtDialogWindow::QtDialogWindow(const DialogTemplate& dialogTemplate, const ResourceModule& resources,
                               QWidget* parent, bool modal, WindowEvents& events)
    : QDialog(parent, WindowFlagsFor(dialogTemplate)), template_(dialogTemplate), events_(&events) {
    EnsureKeyPreTranslator();
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(ToQString(template_.caption));
    setFont(DialogFont(template_.fontFace, template_.pointSize));
    baseUnits_ = MeasureBaseUnits(font());
    const QSize size(DialogUnitsToPixelsX(template_.cx, baseUnits_),
                     DialogUnitsToPixelsY(template_.cy, baseUnits_));
    if (template_.HasStyle(dialog_style::kModalFrame)) {
        setFixedSize(size);
    } else {
        resize(size);
    }
    setSizeGripEnabled(false);
    if (modal) {
        setWindowModality(Qt::ApplicationModal);
    }
    for (const ControlTemplate& control : template_.controls) {
        BuildControl(control, resources);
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

QRect QtDialogWindow::ToPixels(const ControlTemplate& control) const {
    return QRect(DialogUnitsToPixelsX(control.x, baseUnits_), DialogUnitsToPixelsY(control.y, baseUnits_),
                 DialogUnitsToPixelsX(control.cx, baseUnits_),
                 DialogUnitsToPixelsY(control.cy, baseUnits_));
}

void QtDialogWindow::BuildControl(const ControlTemplate& control, const ResourceModule& resources) {
    using namespace control_style;
    const bool tabStop = (control.styles & kTabStop) != 0;
    const bool border = (control.styles & kBorder) != 0;
    const QRect rect = ToPixels(control);
    ControlEntry entry;
    entry.tabStop = tabStop;

    switch (control.kind) {
    case ControlKind::DefaultPushButton:
    case ControlKind::PushButton: {
        auto* button = MakeChild<QPushButton>(this);
        button->setAutoDefault(true);
        button->setDefault(control.kind == ControlKind::DefaultPushButton);
        const int id = control.id;
        connect(button, &QPushButton::clicked, this, [this, id] { events_->OnWindowCommand(id); });
        entry.control = std::make_unique<QtButton>(control, button);
        entry.widget = button;
        break;
    }
    case ControlKind::StaticText: {
        auto* label = MakeChild<QLabel>(this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        entry.control = std::make_unique<QtStaticText>(control, label);
        entry.widget = label;
        break;
    }
    case ControlKind::Icon: {
        auto* label = MakeChild<QLabel>(this);
        const IconImage* icon = resources.FindIcon(control.iconId);
        const QPixmap pixmap = icon ? PixmapOf(*icon) : QPixmap();
        label->setPixmap(pixmap);
        entry.control = std::make_unique<QtIcon>(control, label);
        entry.widget = label;
        // An icon control takes the size of its icon.
        entry.widget->setGeometry(QRect(rect.topLeft(), pixmap.isNull() ? rect.size() : pixmap.size()));
        controls_.push_back(std::move(entry));
        return;
    }
    case ControlKind::Edit: {
        const bool readOnly = (control.styles & kReadOnly) != 0;
        if (control.styles & kMultiLine) {
            auto* edit = MakeChild<QPlainTextEdit>(this);
            edit->setReadOnly(readOnly);
            edit->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
            edit->setLineWrapMode((control.styles & kAutoHScroll) ? QPlainTextEdit::NoWrap
                                                                  : QPlainTextEdit::WidgetWidth);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setVerticalScrollBarPolicy((control.styles & kVScroll) ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
            edit->document()->setDocumentMargin(1);
            edit->setTabChangesFocus(true);
            if (readOnly) {
                UseDialogFace(edit);
                edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            }
            entry.control = std::make_unique<QtEdit>(control, edit);
            entry.widget = edit;
        } else {
            auto* edit = MakeChild<QLineEdit>(this);
            edit->setReadOnly(readOnly);
            edit->setFrame(border);
            edit->setTextMargins(0, 0, 0, 0);
            if (readOnly) {
                UseDialogFace(edit);
            }
            entry.control = std::make_unique<QtEdit>(control, edit);
            entry.widget = edit;
        }
        break;
    }
    case ControlKind::ListView: {
        auto* tree = MakeChild<QTreeWidget>(this);
        tree->setRootIsDecorated(false);
        tree->setItemsExpandable(false);
        tree->setUniformRowHeights(true);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree->setSelectionBehavior(QAbstractItemView::SelectItems);
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionsMovable(false);
        tree->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        entry.control = std::make_unique<QtListView>(control, tree);
        entry.widget = tree;
        break;
    }
    case ControlKind::ListBox: {
        auto* list = MakeChild<QListWidget>(this);
        list->setSortingEnabled((control.styles & kSorted) != 0);
        list->setSelectionMode((control.styles & kNoSelection) ? QAbstractItemView::NoSelection
                                                               : QAbstractItemView::SingleSelection);
        list->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy((control.styles & kVScroll) ? Qt::ScrollBarAsNeeded
                                                                     : Qt::ScrollBarAlwaysOff);
        entry.control = std::make_unique<QtListBox>(control, list);
        entry.widget = list;
        break;
    }
    case ControlKind::ProgressBar: {
        auto* bar = MakeChild<QProgressBar>(this);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        entry.control = std::make_unique<QtProgressBar>(control, bar);
        entry.widget = bar;
        break;
    }
    }

    entry.widget->setGeometry(rect);
    if (control.kind == ControlKind::StaticText || control.kind == ControlKind::ProgressBar) {
        entry.widget->setFocusPolicy(Qt::NoFocus);
    } else {
        entry.widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
    controls_.push_back(std::move(entry));
}

std::string QtDialogWindow::Caption() const {
    return FromQString(windowTitle());
}

ControlWindow* QtDialogWindow::FindControl(int id) {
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

std::vector<ControlWindow*> QtDialogWindow::Controls() {
    std::vector<ControlWindow*> controls;
    for (ControlEntry& entry : controls_) {
        controls.push_back(entry.control.get());
    }
    return controls;
}

QWidget* QtDialogWindow::WidgetOf(int id) const {
    for (const ControlEntry& entry : controls_) {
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
    if (!pixmap.isNull()) {
        setWindowIcon(QIcon(pixmap));
    }
}

void QtDialogWindow::PlaceInitially() {
    // Centred on the owner when it is on the screen, otherwise on the screen's
    // work area.
    QRect area;
    if (parentWidget() && parentWidget()->isVisible()) {
        area = parentWidget()->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) {
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void QtDialogWindow::FocusFirstTabStop() {
    for (const ControlEntry& entry : controls_) {
        if (entry.tabStop && entry.widget->isEnabled()) {
            entry.widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

bool QtDialogWindow::HasSystemMenu() const {
    return template_.HasStyle(dialog_style::kSystemMenu);
}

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
    menu.setSeparatorsCollapsible(false);
    for (QAction* action : menu_) {
        menu.addAction(action);
    }
    menu.exec(event->globalPos());
}

bool QtDialogWindow::ChooseMenuItem(int id) {
    for (QAction* action : menu_) {
        if (!action->isSeparator() && action->data().toInt() == id && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

void QtDialogWindow::RunModalLoop() {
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
        exitRequested_ = true;
    }
}

void QtDialogWindow::Destroy() {
    const std::unique_ptr<QtDialogWindow> doomed(this);
}

void QtDialogWindow::Post(std::function<void()> task) {
    QTimer::singleShot(0, this, std::move(task));
}

bool QtDialogWindow::ClickButton(int id, bool posted) {
    auto* button = qobject_cast<QPushButton*>(WidgetOf(id));
    if (!button || !button->isVisible() || !button->isEnabled()) {
        return false;
    }
    const QPointF local = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    if (posted) {
        QCoreApplication::postEvent(button, press.clone());
        QCoreApplication::postEvent(button, release.clone());
    } else {
        QPointer<QPushButton> alive(button);
        QApplication::sendEvent(button, &press);
        if (alive) {
            QApplication::sendEvent(button, &release);
        }
    }
    return true;
}

void QtDialogWindow::PressKey(int virtualKey, bool posted) {
    QWidget* target = focusWidget() ? focusWidget() : this;
    const Qt::Key key = QtKeyOf(virtualKey);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, KeyText(key));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, KeyText(key));
    if (posted) {
        QCoreApplication::postEvent(target, press.clone());
        QCoreApplication::postEvent(target, release.clone());
    } else {
        QPointer<QWidget> alive(target);
        QApplication::sendEvent(target, &press);
        if (alive) {
            QApplication::sendEvent(target, &release);
        }
    }
}

void QtDialogWindow::CloseBox() {
    close();
}

int QtDialogWindow::FocusedControlId() const {
    const QWidget* focused = focusWidget();
    for (const ControlEntry& entry : controls_) {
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
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    const int focusedButton =
        focused && focused->isEnabled() ? FocusedControlId() : kNoControlId;
    const DialogKeyAction action = DialogKey(virtualKey, focusedButton, DefaultButtonId(template_));
    if (!action.handled) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!action.pressButton) {
        events_->OnWindowCommand(action.command);
        return;
    }
    auto* button = qobject_cast<QPushButton*>(WidgetOf(action.command));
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

void QtDialogWindow::reject() {
    events_->OnWindowCommand(kIdCancel);
}

bool QtDialogWindow::SaveImage(const std::string& path) {
    const QPixmap client = grab();
    const QFontMetrics metrics(font());
    const int barHeight = metrics.height() + 12;
    QImage image(client.width() + 2, client.height() + barHeight + 1, QImage::Format_ARGB32);
    image.fill(QColor(0x70, 0x70, 0x70));
    QPainter painter(&image);
    // A caption bar as a window manager would draw it: icon, caption, close box.
    const QRect bar(1, 1, client.width(), barHeight - 1);
    painter.fillRect(bar, QColor(0x2a, 0x4f, 0x86));
    int textLeft = bar.left() + 8;
    if (!windowIcon().isNull()) {
        const int side = barHeight - 8;
        painter.drawPixmap(textLeft, bar.top() + (bar.height() - side) / 2,
                           windowIcon().pixmap(side, side));
        textLeft += side + 6;
    }
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(QRect(textLeft, bar.top(), bar.width() - textLeft - 30, bar.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
    if (HasSystemMenu()) {
        const int side = barHeight - 10;
        const QRect box(bar.right() - side - 6, bar.top() + (bar.height() - side) / 2, side, side);
        painter.fillRect(box, QColor(0xc4, 0x2b, 0x1c));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(box.topLeft() + QPoint(3, 3), box.bottomRight() - QPoint(3, 3));
        painter.drawLine(box.topRight() + QPoint(-3, 3), box.bottomLeft() + QPoint(3, -3));
    }
    painter.drawPixmap(1, barHeight, client);
    painter.end();
    return image.save(ToQString(path), "PNG");
}

}  // namespace kanafix::ui::qt

namespace kanafix::ui {

DialogWindow* CreateDialogWindow(const DialogTemplate& dialogTemplate,
                                 const ResourceModule& resources, DialogWindow* parent,
                                 bool modal, WindowEvents& events) {
    if (!qApp) {
        return nullptr;
    }
    QWidget* parentWidget = dynamic_cast<qt::QtDialogWindow*>(parent);
    return qt::MakeChild<qt::QtDialogWindow>(dialogTemplate, resources, parentWidget, modal, events);
}

}  // namespace kanafix::ui
