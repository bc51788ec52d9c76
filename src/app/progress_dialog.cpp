#include "app/progress_dialog.h"

#include <cstdio>
#include <type_traits>

#include "app/key_filter.h"
#include "app/message_dialogs.h"
#include "app/res/resource.h"
#include "app/res/resources.h"
#include "revise/progress_report.h"
#include "revise/revision_status.h"
#include "ui/message_pump.h"

namespace kanafix::app {

static_assert(std::is_same_v<decltype(&ReportProgress), revise::ProgressCallback>);

namespace {

// How long the full bars stay on the screen after the last report of a run.
constexpr int kFinalPauseMs = 1000;
// The yield after each report.
constexpr int kReportYieldMs = 1;

std::string PercentText(int percent) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    return text;
}

}  // namespace

CProgressDialog::CProgressDialog() : ui::Dialog(Resources(), IDD_PROGRESS_DIALOG) {}

bool CProgressDialog::CreateModeless(ui::Dialog* parent) {
    return Create(parent);
}

void CProgressDialog::DoDataExchange(ui::DataExchange& dx) {
    ui::Dialog::DoDataExchange(dx);
    dx.BindControl(IDC_LINE_TEXT1, m_lineText1);
    dx.BindControl(IDC_OVERALL_BAR, m_overallBar);
    dx.BindControl(IDC_LINE_TEXT2, m_lineText2);
    dx.BindControl(IDC_CURRENT_BAR, m_currentBar);
    dx.BindControl(IDC_OVERALL_PERCENT, m_overallPercent);
    dx.BindControl(IDC_CURRENT_PERCENT, m_currentPercent);
}

bool CProgressDialog::PreTranslateMessage(const ui::Message& message) {
    return IsEnterOrEscape(message) || ui::Dialog::PreTranslateMessage(message);
}

void CProgressDialog::OnCommand(int id) {
    if (id == IDC_PROGRESS_STOP) {
        OnStopClicked();
        return;
    }
    ui::Dialog::OnCommand(id);
}

void CProgressDialog::OnStopClicked() {
    m_stopRequested = 1;
}

int CProgressDialog::UpdateProgress(int overallPercent, int currentPercent,
                                    const std::string& line1, const std::string& line2) {
    if (!IsWindowVisible()) {
        ShowWindow(ui::kSwShow);
    }
    // A click on 中　止 is handled here.
    ui::PumpMessages();

    m_overallBar.SetPos(overallPercent);
    m_currentBar.SetPos(currentPercent);

    // The percentages are repainted at once; the text lines wait for the next
    // pump.
    m_overallPercent.SetWindowText(PercentText(overallPercent));
    m_overallPercent.UpdateWindow();
    m_currentPercent.SetWindowText(PercentText(currentPercent));
    m_currentPercent.UpdateWindow();
    m_lineText1.SetWindowText(line1);
    m_lineText2.SetWindowText(line2);

    ui::Sleep(kReportYieldMs);

    if (m_stopRequested && ShowMessage<CMessageDialog>(IDS_STOP_REVISION, this) != ui::kIdOk) {
        m_stopRequested = 0;
    }
    if (overallPercent == 100 && currentPercent == 100) {
        ui::Sleep(kFinalPauseMs);
    }
    return m_stopRequested ? 1 : 0;
}

int ReportProgress(const revise::ProgressEvent& event, void* context) {
    // The report is worded before anything else happens: the engine's path
    // is only lent for the call.
    const revise::ProgressLines lines = revise::ProgressTexts(event);
    auto* dialog = static_cast<CProgressDialog*>(context);
    return dialog ? dialog->UpdateProgress(event.overallPercent, event.currentPercent, lines.line1, lines.line2)
                  : 0;
}

}  // namespace kanafix::app
