/*
 * Turns the style bits and control records of a dialog template into Qt window flags and
 * configured child widgets. MakeControl converts the control's rectangle to pixels, then a switch
 * on its kind creates the widget, applies the styles that matter to that kind and wraps it in the
 * framework's control class. Position and focus policy are set in one place after the switch,
 * except for icons, which size themselves and return early.
 */
#include "ui/qt/qt_template.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include "ui/qt/qt_child.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_icons.h"

namespace kanafix::ui::qt {

namespace {

// Read-only fields of a dialog show the dialog's own face colour.
void UseDialogFace(QWidget* widget) {
    // The palette is a copy, so the change takes effect only when it is set back. Base is the role
    // that text fields paint their background with.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    widget->setPalette(palette);
}

// Position and size are each converted on their own, horizontal values with the X conversion and
// vertical ones with the Y conversion.
QRect ToPixels(const ControlTemplate& control, const DialogBaseUnits& units) {
    return QRect(DialogUnitsToPixelsX(control.x, units), DialogUnitsToPixelsY(control.y, units),
                 DialogUnitsToPixelsX(control.cx, units), DialogUnitsToPixelsY(control.cy, units));
}

}  // namespace

Qt::WindowFlags WindowFlagsFor(const DialogTemplate& dialogTemplate) {
    Qt::WindowFlags flags = dialogTemplate.HasStyle(dialog_style::kAppWindow) ? Qt::Window : Qt::Dialog;
    // CustomizeWindowHint switches off Qt's default title bar hints, so the window asks only for
    // those named here. Without it a template with no system menu could still get a close box.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (dialogTemplate.HasStyle(dialog_style::kSystemMenu)) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    return flags;
}

// The returned entry owns the framework control, but its widget pointer is a plain one: the widget
// belongs to the dialog as its Qt parent.
QtControlEntry MakeControl(QDialog* dialog, const ControlTemplate& control, const ResourceModule& resources,
                           const DialogBaseUnits& units, const std::function<void(int)>& onCommand) {
    using namespace control_style;
    const bool tabStop = (control.styles & kTabStop) != 0;
    const bool border = (control.styles & kBorder) != 0;
    const QRect rect = ToPixels(control, units);
    QtControlEntry entry;
    entry.tabStop = tabStop;

    switch (control.kind) {
    case ControlKind::DefaultPushButton:
    case ControlKind::PushButton: {
        auto* button = MakeChild<QPushButton>(dialog);
        // With autoDefault on, a push button that gets the focus becomes the one Enter presses;
        // the button marked as default takes that role back when the focus goes to a control that
        // is not such a button.
        button->setAutoDefault(true);
        button->setDefault(control.kind == ControlKind::DefaultPushButton);
        const int id = control.id;
        // The lambda outlives this call, so it holds copies of the id and the callback and no
        // reference to the template record. Naming the dialog as context ends the connection when
        // the dialog is destroyed.
        QObject::connect(button, &QPushButton::clicked, dialog, [onCommand, id] { onCommand(id); });
        entry.control = std::make_unique<QtButton>(control, button);
        entry.widget = button;
        break;
    }
    case ControlKind::StaticText: {
        auto* label = MakeChild<QLabel>(dialog);
        // QLabel would otherwise guess the format, and a text that looks like markup would be
        // rendered instead of shown as written.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        entry.control = std::make_unique<QtStaticText>(control, label);
        entry.widget = label;
        break;
    }
    case ControlKind::Icon: {
        auto* label = MakeChild<QLabel>(dialog);
        const IconImage* icon = resources.FindIcon(control.iconId);
        // An unknown icon id gives a null pixmap; the label then shows nothing and keeps the
        // template's size.
        const QPixmap pixmap = icon ? PixmapOf(*icon) : QPixmap();
        label->setPixmap(pixmap);
        entry.control = std::make_unique<QtIcon>(control, label);
        entry.widget = label;
        // An icon control takes the size of its icon.
        entry.widget->setGeometry(QRect(rect.topLeft(), pixmap.isNull() ? rect.size() : pixmap.size()));
        // Leaving here keeps the shared setGeometry below from putting the template's size back
        // over the icon's. The focus policy stays at the QLabel default, which takes no focus.
        return entry;
    }
    case ControlKind::Edit: {
        const bool readOnly = (control.styles & kReadOnly) != 0;
        if (control.styles & kMultiLine) {
            auto* edit = MakeChild<QPlainTextEdit>(dialog);
            edit->setReadOnly(readOnly);
            edit->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
            // Automatic horizontal scrolling means long lines run on past the edge; without that
            // style they wrap at the width of the field.
            edit->setLineWrapMode((control.styles & kAutoHScroll) ? QPlainTextEdit::NoWrap
                                                                  : QPlainTextEdit::WidgetWidth);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setVerticalScrollBarPolicy((control.styles & kVScroll) ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
            edit->document()->setDocumentMargin(1);
            // Tab moves on to the next control instead of inserting a tab character.
            edit->setTabChangesFocus(true);
            if (readOnly) {
                UseDialogFace(edit);
                // This has to follow setReadOnly, which sets the interaction flags itself. The
                // text can still be selected with mouse or keyboard, but not changed.
                edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            }
            entry.control = std::make_unique<QtEdit>(control, edit);
            entry.widget = edit;
        } else {
            auto* edit = MakeChild<QLineEdit>(dialog);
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
        auto* tree = MakeChild<QTreeWidget>(dialog);
        tree->setRootIsDecorated(false);
        tree->setItemsExpandable(false);
        // The tree may then measure one row and use that height for all, which holds only while no
        // row is taller than the others.
        tree->setUniformRowHeights(true);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Single cells are selected, not whole rows, and ExtendedSelection allows several of them
        // at once.
        tree->setSelectionBehavior(QAbstractItemView::SelectItems);
        // The last column keeps the width it is given; columns wider than the view together bring
        // up the horizontal scroll bar.
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionsMovable(false);
        tree->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        entry.control = std::make_unique<QtListView>(control, tree);
        entry.widget = tree;
        break;
    }
    case ControlKind::ListBox: {
        auto* list = MakeChild<QListWidget>(dialog);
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
        auto* bar = MakeChild<QProgressBar>(dialog);
        // Progress is on a scale of 0 to 100, so a value of 50 fills half the bar.
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        entry.control = std::make_unique<QtProgressBar>(control, bar);
        entry.widget = bar;
        break;
    }
    }

    // Each case that breaks out of the switch has set entry.widget, and a new kind must do so too,
    // as it is used here unchecked.
    entry.widget->setGeometry(rect);
    if (control.kind == ControlKind::StaticText || control.kind == ControlKind::ProgressBar) {
        entry.widget->setFocusPolicy(Qt::NoFocus);
    } else {
        // StrongFocus accepts the focus by Tab and by click. A control without the tab stop style
        // is skipped by Tab but can still be clicked into.
        entry.widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
    return entry;
}

}  // namespace kanafix::ui::qt
