// The start dialog: names the font family to be revised; 次へ goes on, 中　止
// (or Esc) asks first and then ends the wizard.
#pragma once

#include "ui/controls.h"
#include "ui/dialog.h"

namespace kanafix::app {

// The display name of the font family the program revises.
inline constexpr char kFamilyDisplayName[] = "Torivane";

class CStartDialog : public ui::Dialog {
public:
    CStartDialog();
    const char* RuntimeClassName() const override { return "CStartDialog"; }

protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnCancel() override;

    ui::ListBox m_familyList;
};

}  // namespace kanafix::app
