// The main window of the wizard. Its initialisation, before it is ever shown,
// prepares the run (catalogue, environment checks, the start dialog) and
// searches the drives behind the search window; then it lists the fonts
// found. 実行 revises them behind the progress window; 中止 ends the wizard
// after a confirmation. The run itself is the one kanafix-tool makes.
#pragma once

#include "run/closing_message.h"
#include "run/revision_run.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"

namespace kanafix::app {

class CMainDialog : public ui::Dialog {
public:
    CMainDialog();
    // Ends the run, which releases the catalogue.
    ~CMainDialog() override;
    const char* RuntimeClassName() const override { return "CMainDialog"; }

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
    // Shows the message of a refusal before the search; false when the run
    // may go on.
    bool ShowRefusal(run::Refusal refusal);
    void ShowClosingMessage(const run::ClosingMessage& message);

    run::RevisionRun m_run;
};

}  // namespace kanafix::app
