/*
 * Keeps the original text of controls and list rows and mirrors a display form of it into the Qt
 * widgets. Constructors bind the widget, read the styles they need and, for controls with text,
 * pass the template's text to SetText, which stores it and calls ShowText. The list view holds its
 * headings and cell texts in columns_ and items_ and fills the tree from them. Text and ItemText
 * therefore return what was set, while column widths, selections and the progress position are
 * read from the widget.
 */
#include "ui/qt/qt_controls.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <memory>

#include "ui/dialog_keys.h"
#include "ui/qt/qt_text.h"

namespace kanafix::ui::qt {

// ---- Buttons and static controls -------------------------------------------

QtButton::QtButton(const ControlTemplate& control, QPushButton* button)
    : QtControl(control, button) {
    // Done here and not in the base constructor, where the virtual call to ShowText would still
    // reach the base's empty version.
    SetText(control.text);
}

// The constructor accepts only a QPushButton, so the downcast holds. The result is null once the
// widget has been deleted.
QPushButton* QtButton::button() const {
    return static_cast<QPushButton*>(widget());
}

void QtButton::ShowText() {
    if (QPushButton* pushButton = button()) {
        pushButton->setText(DisplayText(text_));
    }
}

QtStaticText::QtStaticText(const ControlTemplate& control, QLabel* label)
    : QtControl(control, label),
      label_(label),
      noPrefix_((control.styles & control_style::kNoPrefix) != 0) {
    // ShowText reads label_ and noPrefix_, so both have to be initialised before this call.
    SetText(control.text);
}

void QtStaticText::ShowText() {
    label_->setText(DisplayText(ShownStaticText(text_, noPrefix_)));
}

QtIcon::QtIcon(const ControlTemplate& control, QLabel* label) : QtControl(control, label) {}

// ---- Edit --------------------------------------------------------------------

QtEdit::QtEdit(const ControlTemplate& control, QLineEdit* line)
    : QtControl(control, line),
      line_(line),
      readOnly_((control.styles & control_style::kReadOnly) != 0) {
    SetText(control.text);
}

QtEdit::QtEdit(const ControlTemplate& control, QPlainTextEdit* text)
    : QtControl(control, text),
      text_edit_(text),
      readOnly_((control.styles & control_style::kReadOnly) != 0) {
    SetText(control.text);
}

// A single-line field has no text_edit_ and so reports false.
bool QtEdit::WrapsLines() const {
    return text_edit_ && text_edit_->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void QtEdit::ShowText() {
    if (line_) {
        // A single-line field shows the text up to its first line break.
        const QString shown = DisplayText(text_);
        // A break at index 2 keeps the first two characters. Without a break indexOf gives -1, and
        // left(-1) returns the whole string.
        line_->setText(shown.left(shown.indexOf(QLatin1Char('\n'))));
        // Setting the text leaves the cursor at its end, which would scroll a long text; this
        // shows its beginning.
        line_->setCursorPosition(0);
    } else {
        text_edit_->setPlainText(DisplayText(text_));
    }
}

// ---- Progress bar ------------------------------------------------------------

QtProgressBar::QtProgressBar(const ControlTemplate& control, QProgressBar* bar)
    : QtControl(control, bar), bar_(bar) {}

void QtProgressBar::SetPos(int position) {
    // QProgressBar ignores a value outside its range, so the position is clamped first: in a range
    // of 0 to 100, 130 becomes 100 instead of leaving the old position.
    bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
}

int QtProgressBar::Pos() const {
    return bar_->value();
}

int QtProgressBar::RangeMin() const {
    return bar_->minimum();
}

int QtProgressBar::RangeMax() const {
    return bar_->maximum();
}

// ---- List box ----------------------------------------------------------------

QtListBox::QtListBox(const ControlTemplate& control, QListWidget* list)
    : QtControl(control, list),
      list_(list),
      sorted_((control.styles & control_style::kSorted) != 0) {}

int QtListBox::InsertString(int index, const std::string& text) {
    auto item = std::make_unique<QListWidgetItem>(DisplayText(text));
    // The original bytes travel with the item, so ItemText can return them unchanged whatever
    // DisplayText did for the screen.
    item->setData(Qt::UserRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    if (!AllowsSelection()) {
        item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    }
    // The list owns the item after release(), so this plain pointer is kept to ask for its row
    // afterwards. In a sorted list the row is not known before.
    QListWidgetItem* inserted = item.get();
    if (sorted_) {
        list_->addItem(item.release());  // the list sorts it in
    } else {
        const int count = list_->count();
        // A negative index or one past the end appends: with three items, index 5 becomes 3.
        list_->insertItem(index < 0 || index > count ? count : index, item.release());
    }
    return list_->row(inserted);
}

int QtListBox::Count() const {
    return list_->count();
}

std::string QtListBox::ItemText(int index) const {
    // The list returns null for an index outside its rows, which becomes an empty string here.
    const QListWidgetItem* item = list_->item(index);
    return item ? item->data(Qt::UserRole).toByteArray().toStdString() : std::string();
}

bool QtListBox::AllowsSelection() const {
    return list_->selectionMode() != QAbstractItemView::NoSelection;
}

int QtListBox::SelectedCount() const {
    return static_cast<int>(list_->selectedItems().size());
}

// ---- List view -----------------------------------------------------------------

QtListView::QtListView(const ControlTemplate& control, QTreeWidget* tree)
    : QtControl(control, tree), tree_(tree) {
    ApplyColumns();
    if (HasStyle(control_style::kPathEllipsis)) {
        tree_->setTextElideMode(Qt::ElideMiddle);
    }
}

void QtListView::ApplyColumns() {
    tree_->setColumnCount(static_cast<int>(columns_.size()));
    QStringList headings;
    for (const Column& column : columns_) {
        headings << ToQString(column.heading);
    }
    tree_->setHeaderLabels(headings);
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
        // The stored value is a plain number: 1 aligns right, 2 centres, and any other value
        // aligns left.
        const Qt::Alignment alignment = columns_[i].format == 1   ? Qt::AlignRight
                                        : columns_[i].format == 2 ? Qt::AlignHCenter
                                                                  : Qt::AlignLeft;
        tree_->headerItem()->setTextAlignment(i, alignment | Qt::AlignVCenter);
    }
}

// Qt adds the new column at the right end, so widths and cell texts are all set again from the
// shifted copies. With widths 100 and 50, inserting width 30 at index 1 gives 100, 30, 50. Returns
// the index really used.
int QtListView::InsertColumn(int index, const std::string& heading, int format, int width,
                             int /*subItem*/) {
    const int count = static_cast<int>(columns_.size());
    const int at = index < 0 || index > count ? count : index;
    // Remember the widths of the columns already there.
    std::vector<int> widths;
    for (int i = 0; i < count; ++i) {
        widths.push_back(tree_->columnWidth(i));
    }
    widths.insert(widths.begin() + at, width);
    columns_.insert(columns_.begin() + at, Column{heading, format});
    for (auto& texts : items_) {
        // A row that ends before the new column needs no filler, because missing texts read as
        // empty. A row with one text is untouched by an insert at 1, while an insert at 0 moves
        // its text to column 1.
        if (static_cast<int>(texts.size()) > at) {
            texts.insert(texts.begin() + at, std::string());
        }
    }
    ApplyColumns();
    // Runs up to and including count, as there is now one column more than when count was taken.
    for (int i = 0; i <= count; ++i) {
        tree_->setColumnWidth(i, widths[i]);
    }
    for (int row = 0; row < static_cast<int>(items_.size()); ++row) {
        QTreeWidgetItem* item = tree_->topLevelItem(row);
        for (int column = 0; column <= count; ++column) {
            const auto& texts = items_[row];
            item->setText(column, column < static_cast<int>(texts.size()) ? ToQString(texts[column])
                                                                          : QString());
        }
    }
    return at;
}

int QtListView::ColumnCount() const {
    return static_cast<int>(columns_.size());
}

std::string QtListView::ColumnHeading(int index) const {
    return index >= 0 && index < ColumnCount() ? columns_[index].heading : std::string();
}

int QtListView::ColumnWidth(int index) const {
    return index >= 0 && index < ColumnCount() ? tree_->columnWidth(index) : 0;
}

void QtListView::SetExtendedStyle(uint32_t mask, uint32_t style) {
    // A zero mask means that all bits are replaced. Otherwise bits outside the mask survive:
    // binary 0101 with mask 0110 and style 0010 becomes 0011.
    const uint32_t affected = mask == 0 ? ~0u : mask;
    extendedStyle_ = (extendedStyle_ & ~affected) | (style & affected);
    const bool fullRow = (extendedStyle_ & kLvsExFullRowSelect) != 0;
    tree_->setSelectionBehavior(fullRow ? QAbstractItemView::SelectRows
                                        : QAbstractItemView::SelectItems);
    tree_->setAllColumnsShowFocus(fullRow);
}

int QtListView::InsertItem(int index, const std::string& text) {
    const int count = static_cast<int>(items_.size());
    const int at = index < 0 || index > count ? count : index;
    // Rows in items_ and top-level items in the tree must keep the same order, since InsertColumn
    // uses one row number for both.
    items_.insert(items_.begin() + at, std::vector<std::string>{text});
    auto item = std::make_unique<QTreeWidgetItem>();
    item->setText(0, ToQString(text));
    // The middle of a long path may be elided in the column, so the tip carries it in full.
    if (HasStyle(control_style::kPathEllipsis)) {
        item->setToolTip(0, ToQString(text));
    }
    tree_->insertTopLevelItem(at, item.release());
    return at;
}

int QtListView::ItemCount() const {
    return static_cast<int>(items_.size());
}

std::string QtListView::ItemTip(int item) const {
    const QTreeWidgetItem* row = item >= 0 ? tree_->topLevelItem(item) : nullptr;
    return row ? FromQString(row->toolTip(0)) : std::string();
}

std::string QtListView::ItemText(int item, int subItem) const {
    if (item < 0 || item >= ItemCount() || subItem < 0) {
        return {};
    }
    const auto& texts = items_[item];
    // Rows can hold fewer texts than there are columns; the missing cells read as empty.
    return subItem < static_cast<int>(texts.size()) ? texts[subItem] : std::string();
}

int QtListView::SelectedCount() const {
    // selectedRows lists a row only when all its columns are selected, so the result depends on
    // the selection behaviour chosen in SetExtendedStyle.
    return static_cast<int>(tree_->selectionModel() ? tree_->selectionModel()->selectedRows().size()
                                                    : 0);
}

}  // namespace kanafix::ui::qt
