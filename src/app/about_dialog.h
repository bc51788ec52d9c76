// The about box: the program's icon, name and version, a notice, OK.
#pragma once

#include "app/res/resource.h"
#include "app/res/resources.h"
#include "ui/dialog.h"

namespace kanafix::app {

class CAboutDialog : public ui::Dialog {
public:
    CAboutDialog() : ui::Dialog(Resources(), IDD_ABOUTBOX) {}
    const char* RuntimeClassName() const override { return "CAboutDialog"; }
};

}  // namespace kanafix::app
