// The controls of a dialog window as Qt widgets. Each control object owns no
// widget: the widget is a child of the dialog window and goes with it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/backend.h"

// Declared only, since the classes below hold pointers; users of this header need not include the
// Qt widget headers.
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace kanafix::ui::qt {

// Shared state of every control: its template entry and its widget.
template <typename Interface>
class QtControl : public Interface {
public:
    // Copies what it needs from the template entry and keeps no reference to it. The text is left
    // to the derived constructors.
    QtControl(const ControlTemplate& control, QWidget* widget)
        : id_(control.id), kind_(control.kind), styles_(control.styles), widget_(widget) {}

    int Id() const override { return id_; }
    ControlKind Kind() const override { return kind_; }
    // The text is stored first because ShowText takes no argument and reads text_.
    void SetText(const std::string& text) override {
        text_ = text;
        ShowText();
    }
    // Returns the text last set, not the widget's, so a shortened or converted display does not
    // change the answer.
    std::string Text() const override { return text_; }
    void Repaint() override {
        if (widget_) {
            widget_->repaint();
        }
    }
    bool IsVisible() const override { return widget_ && widget_->isVisible(); }
    // Relative to the parent widget, and 0 once the widget is gone, as with the other three
    // measures.
    int Left() const override { return widget_ ? widget_->x() : 0; }
    int Top() const override { return widget_ ? widget_->y() : 0; }
    int Width() const override { return widget_ ? widget_->width() : 0; }
    int Height() const override { return widget_ ? widget_->height() : 0; }

    QWidget* widget() const { return widget_; }
    // True only when all bits of `style` are set: styles 01 do not satisfy a request for 11 in
    // binary.
    bool HasStyle(uint32_t style) const { return (styles_ & style) == style; }

protected:
    // Puts text_ on the widget.
    virtual void ShowText() {}

    // The text as the caller gave it, before any conversion for display.
    std::string text_;

private:
    int id_;
    ControlKind kind_;
    uint32_t styles_;
    // Becomes null by itself when the dialog window deletes the widget, which is why the methods
    // above test it before use.
    QPointer<QWidget> widget_;
};

// Keeps no typed pointer of its own; button() derives it from the base's tracked one.
class QtButton : public QtControl<ControlWindow> {
public:
    QtButton(const ControlTemplate& control, QPushButton* button);
    QPushButton* button() const;

protected:
    void ShowText() override;
};

class QtStaticText : public QtControl<ControlWindow> {
public:
    QtStaticText(const ControlTemplate& control, QLabel* label);

protected:
    void ShowText() override;

private:
    // A plain pointer that does not notice the label's deletion, so the text may be set only while
    // the window still has its widgets.
    QLabel* label_;
    bool noPrefix_;  // "&" shown as it is instead of marking a mnemonic
};

// Does not override ShowText, so SetText changes only the stored text and leaves the label's
// picture alone.
class QtIcon : public QtControl<ControlWindow> {
public:
    QtIcon(const ControlTemplate& control, QLabel* label);
};

// A single-line edit (QLineEdit) or a multi-line one (QPlainTextEdit).
class QtEdit : public QtControl<EditWindow> {
public:
    QtEdit(const ControlTemplate& control, QLineEdit* line);
    QtEdit(const ControlTemplate& control, QPlainTextEdit* text);
    bool WrapsLines() const override;
    bool IsReadOnly() const override { return readOnly_; }

protected:
    void ShowText() override;

private:
    // Exactly one of these two pointers is set, by whichever constructor ran; ShowText chooses its
    // branch by this one.
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* text_edit_ = nullptr;
    bool readOnly_;
};

// Holds no position or range itself: the widget's values are the only state.
class QtProgressBar : public QtControl<ProgressBarWindow> {
public:
    QtProgressBar(const ControlTemplate& control, QProgressBar* bar);
    void SetPos(int position) override;
    int Pos() const override;
    int RangeMin() const override;
    int RangeMax() const override;

private:
    QProgressBar* bar_;
};

class QtListBox : public QtControl<ListBoxWindow> {
public:
    QtListBox(const ControlTemplate& control, QListWidget* list);
    int InsertString(int index, const std::string& text) override;
    int Count() const override;
    std::string ItemText(int index) const override;
    bool AllowsSelection() const override;
    int SelectedCount() const override;

private:
    QListWidget* list_;
    // When set, InsertString ignores the requested index and the list chooses the row.
    bool sorted_;
};

// The texts exist twice, here and in the tree, so a change to columns or items has to update both.
class QtListView : public QtControl<ListViewWindow> {
public:
    QtListView(const ControlTemplate& control, QTreeWidget* tree);
    int InsertColumn(int index, const std::string& heading, int format, int width,
                     int subItem) override;
    int ColumnCount() const override;
    std::string ColumnHeading(int index) const override;
    int ColumnWidth(int index) const override;
    void SetExtendedStyle(uint32_t mask, uint32_t style) override;
    uint32_t ExtendedStyle() const override { return extendedStyle_; }
    int InsertItem(int index, const std::string& text) override;
    int ItemCount() const override;
    std::string ItemText(int item, int subItem) const override;
    int SelectedCount() const override;
    std::string ItemTip(int item) const override;

private:
    struct Column {
        std::string heading;
        int format = 0;
    };
    // Sets column count, headings and alignment from columns_. Widths and cell texts are left to
    // InsertColumn.
    void ApplyColumns();

    QTreeWidget* tree_;
    std::vector<Column> columns_;
    std::vector<std::vector<std::string>> items_;  // texts by item, then column
    // Remembers all style bits, though only the full-row bit changes the tree's behaviour.
    uint32_t extendedStyle_ = 0;
};

}  // namespace kanafix::ui::qt
