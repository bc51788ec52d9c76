/*
 * Runs the search window from inside the search itself: a report reaches ReportSearchProgress,
 * which words it and passes it to UpdateStatus. That call pumps the waiting messages, so a click
 * on the stop button gets through to OnCommand and sets m_stopRequested. The flag is then put to
 * the user, and the value returned tells the search whether a stop was confirmed.
 */
#include "app/search_dialog.h"

#include <type_traits>

#include "app/key_filter.h"
#include "app/message_dialogs.h"
#include "app/res/resource.h"
#include "app/res/resources.h"
#include "catalog/search_event.h"
#include "ui/message_pump.h"

namespace kanafix::app {

static_assert(std::is_same_v<decltype(&ReportSearchProgress), catalog::SearchCallback>);

CSearchDialog::CSearchDialog() : ui::Dialog(Resources(), IDD_SEARCH_DIALOG) {}

bool CSearchDialog::CreateModeless(ui::Dialog* parent) {
    return Create(parent);
}

void CSearchDialog::DoDataExchange(ui::DataExchange& dx) {
    ui::Dialog::DoDataExchange(dx);
    dx.Text(IDC_SEARCH_STATUS, m_statusText);
}

bool CSearchDialog::PreTranslateMessage(const ui::Message& message) {
    return IsEnterOrEscape(message) || ui::Dialog::PreTranslateMessage(message);
}

void CSearchDialog::OnCommand(int id) {
    if (id == IDC_SEARCH_STOP) {
        OnStopClicked();
        return;
    }
    ui::Dialog::OnCommand(id);
}

void CSearchDialog::OnStopClicked() {
    // Only notes the click; UpdateStatus asks the question once the pump has returned.
    m_stopRequested = 1;
}

int CSearchDialog::UpdateStatus(const std::string& text) {
    if (!IsWindowVisible()) {
        ShowWindow(ui::kSwShow);
    }
    // A click on 中止 is handled here.
    ui::PumpMessages();
    // Any answer but OK withdraws the request, so a later click asks again.
    if (m_stopRequested && ShowMessage<CMessageDialog>(IDS_STOP_SEARCH, this) != ui::kIdOk) {
        m_stopRequested = 0;
    }
    // The report is shown whether or not a stop was confirmed.
    m_statusText = text;
    UpdateData(false);
    return m_stopRequested ? 1 : 0;
}

int ReportSearchProgress(const catalog::SearchEvent& event, void* context) {
    // Worded at once: the search's folder is only lent for the call.
    const std::string text = catalog::SearchText(event);
    auto* dialog = static_cast<CSearchDialog*>(context);
    return dialog ? dialog->UpdateStatus(text) : 0;
}

}  // namespace kanafix::app
