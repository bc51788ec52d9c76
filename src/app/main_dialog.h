// The main window of the wizard. Its initialisation, before it is ever shown,
// builds the catalogue, runs the environment checks, shows the start dialog
// and searches the drives behind the search window; then it lists the fonts
// found. 実行 revises them behind the progress window; 中止 ends the wizard
// after a confirmation.
#pragma once

#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"

namespace kanafix::catalog {
struct FoundFont;
}

namespace kanafix::app {

class CMainDialog : public ui::Dialog {
public:
    CMainDialog();
    // Releases the catalogue.
    ~CMainDialog() override;
    const char* RuntimeClassName() const override { return "CMainDialog"; }

    // Runs the environment checks and shows their refusals; 1 lets the
    // wizard go on.
    int CheckEnvironment();

protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnCommand(int id) override;
    void OnSysCommand(int id) override;

    // 実行: the revision run.
    void OnExecute();
    // 中止, Esc and the close box.
    void OnStop();

    ui::ListView m_fontList;
    const ui::IconImage* m_icon;

private:
    void ShowClosingMessage(int status, const catalog::FoundFont& font);
};

}  // namespace kanafix::app
