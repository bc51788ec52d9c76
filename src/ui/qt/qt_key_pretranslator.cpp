#include "ui/qt/qt_key_pretranslator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include "ui/qt/qt_child.h"
#include "ui/qt/qt_dialog_window.h"
#include "ui/qt/qt_input.h"

namespace kanafix::ui::qt {

namespace {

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

}  // namespace

void EnsureKeyPreTranslator() {
    static QPointer<KeyPreTranslator> translator;
    if (!translator && qApp) {
        translator = MakeChild<KeyPreTranslator>(qApp);
        qApp->installEventFilter(translator);
    }
}

}  // namespace kanafix::ui::qt
