// The search window: stays up while the drives are searched, shows the
// search's latest report and lets the user stop it after a confirmation.
#pragma once

#include <string>

#include "catalog/search_event.h"
#include "ui/dialog.h"

namespace kanafix::app {

class CSearchDialog : public ui::Dialog {
public:
    CSearchDialog();
    const char* RuntimeClassName() const override { return "CSearchDialog"; }

    // Creates the window, hidden, as a modeless dialog owned by `parent`.
    virtual bool CreateModeless(ui::Dialog* parent);
    // One search report: confirms a pending stop, then shows `text`. Nonzero
    // when the user has confirmed a stop.
    int UpdateStatus(const std::string& text);

    int StopRequested() const { return m_stopRequested; }
    const std::string& StatusText() const { return m_statusText; }

protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    bool PreTranslateMessage(const ui::Message& message) override;
    void OnCommand(int id) override;
    void OnStopClicked();

    std::string m_statusText;
    int m_stopRequested = 0;
};

// The SearchCallback handed to the search: `context` is the CSearchDialog,
// which shows the report in the wizard's words.
int ReportSearchProgress(const catalog::SearchEvent& event, void* context);

}  // namespace kanafix::app
