// A dialog template as Qt widgets: the window flags its styles ask for, and
// each control made as the widget of its kind at the template's position
// and size, converted from dialog units with the dialog font's base units.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

#include "ui/backend.h"

namespace kanafix::ui::qt {

// One control of a dialog window: the framework's control and its widget.
struct QtControlEntry {
    std::unique_ptr<ControlWindow> control;
    QWidget* widget = nullptr;
    bool tabStop = false;
};

// Window flags of the dialog: a window or a dialog, with a system menu and
// close box when the template has one.
Qt::WindowFlags WindowFlagsFor(const DialogTemplate& dialogTemplate);

// Makes the widget of `control` as a child of `dialog`; a button reports
// its clicks to `onCommand` with its id.
QtControlEntry MakeControl(QDialog* dialog, const ControlTemplate& control, const ResourceModule& resources,
                           const DialogBaseUnits& units, const std::function<void(int)>& onCommand);

}  // namespace kanafix::ui::qt
