// The progress window of a revision run: two bars with their percentages,
// two text lines from the engine, and 中　止, which asks to stop after a
// confirmation.
#pragma once

#include <string>

#include "revise/revision_status.h"
#include "ui/controls.h"
#include "ui/dialog.h"

namespace kanafix::app {

class CProgressDialog : public ui::Dialog {
public:
    CProgressDialog();
    const char* RuntimeClassName() const override { return "CProgressDialog"; }

    // Creates the window, hidden, as a modeless dialog owned by `parent`.
    virtual bool CreateModeless(ui::Dialog* parent);
    // One progress report; nonzero when the user has confirmed a stop.
    int UpdateProgress(int overallPercent, int currentPercent, const std::string& line1,
                       const std::string& line2);

    int StopRequested() const { return m_stopRequested; }

protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    bool PreTranslateMessage(const ui::Message& message) override;
    void OnCommand(int id) override;
    void OnStopClicked();

    int m_stopRequested = 0;
    ui::Edit m_lineText1;
    ui::ProgressBar m_overallBar;
    ui::Edit m_lineText2;
    ui::ProgressBar m_currentBar;
    ui::Edit m_overallPercent;
    ui::Edit m_currentPercent;
};

// The ProgressCallback handed to the engine: `context` is the CProgressDialog,
// which shows the report in the wizard's words.
int ReportProgress(const revise::ProgressEvent& event, void* context);

}  // namespace kanafix::app
