#include "app/main_dialog.h"

#include <string>

#include "app/about_dialog.h"
#include "app/message_dialogs.h"
#include "app/progress_dialog.h"
#include "app/res/resource.h"
#include "app/res/resources.h"
#include "app/search_dialog.h"
#include "app/start_dialog.h"
#include "env/environment.h"
#include "platform/platform.h"
#include "texts/string_table.h"

namespace kanafix::app {

namespace {

// The one column of the font list.
constexpr char kFontListHeading[] = "フォント名";
constexpr int kFontListColumnWidth = 600;

// The wizard's side of the run: the start dialog, then the search window
// and the progress window while each is shown.
class WizardRunObserver : public run::RunObserver {
public:
    bool ApproveStart() override {
        CStartDialog start;
        return start.DoModal() != ui::kIdCancel;
    }
    int OnSearchProgress(const catalog::SearchEvent& event) override { return ReportSearchProgress(event, search); }
    int OnFontProgress(const revise::ProgressEvent& event) override { return ReportProgress(event, progress); }

    CSearchDialog* search = nullptr;
    CProgressDialog* progress = nullptr;
};

}  // namespace

CMainDialog::CMainDialog()
    : ui::Dialog(Resources(), IDD_MAIN_DIALOG), m_icon(Resources().FindIcon(IDR_MAINFRAME)), m_run(run::RunOptions{}) {}

CMainDialog::~CMainDialog() = default;

void CMainDialog::DoDataExchange(ui::DataExchange& dx) {
    ui::Dialog::DoDataExchange(dx);
    dx.BindControl(IDC_FONT_LIST, m_fontList);
}

bool CMainDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();

    // The about item at the end of the window menu, after a separator.
    ui::SystemMenu menu = GetSystemMenu();
    if (menu.IsValid()) {
        const std::string about = LoadString(IDS_ABOUTBOX);
        if (!about.empty()) {
            menu.AppendSeparator();
            menu.AppendItem(IDM_ABOUTBOX, about);
        }
    }
    SetIcon(m_icon, true);
    SetIcon(m_icon, false);

    WizardRunObserver observer;
    if (!ShowRefusal(m_run.Prepare(observer))) {
        EndDialog(0);
        return false;
    }

    m_fontList.InsertColumn(0, kFontListHeading, ui::kLvcfmtLeft, kFontListColumnWidth, 1);
    m_fontList.SetExtendedStyle(0, ui::kLvsExFullRowSelect);

    // The search runs behind the search window; a stopped search lists what
    // it found up to then.
    CSearchDialog search;
    search.CreateModeless(this);
    search.ShowWindow(ui::kSwShow);
    search.UpdateWindow();
    observer.search = &search;
    m_run.Search({}, observer);  // no roots: the machine's drives

    for (size_t i = 0; i < m_run.FoundFontCount(); ++i) {
        m_fontList.InsertItem(static_cast<int>(i), m_run.FoundFontAt(i).path);
    }
    search.DestroyWindow();
    return true;
}

bool CMainDialog::ShowRefusal(run::Refusal refusal) {
    switch (refusal) {
        case run::Refusal::None:
            return true;
        case run::Refusal::VersionQueryFailed:
            ShowMessage<COKDialog>(IDS_SETUP_FAILED);
            break;
        case run::Refusal::UnsupportedSystem:
            ShowMessage<COKDialog>(IDS_UNSUPPORTED_SYSTEM);
            break;
        case run::Refusal::NoRights:
            ShowMessage<COKDialog>(IDS_NO_ADMINISTRATOR);
            break;
        case run::Refusal::NoRevisionFiles:
            ShowMessage<COKDialog>(IDS_NO_REVISION_FILE);
            break;
        case run::Refusal::NotStarted:
            break;  // the user left the start dialog
    }
    return false;
}

void CMainDialog::OnCommand(int id) {
    switch (id) {
    case ui::kIdOk:
        OnExecute();
        break;
    case ui::kIdCancel:
        OnStop();
        break;
    default:
        ui::Dialog::OnCommand(id);
        break;
    }
}

void CMainDialog::OnSysCommand(int id) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDialog about;
        about.DoModal();
        return;
    }
    ui::Dialog::OnSysCommand(id);
}

void CMainDialog::OnExecute() {
    if (m_run.FoundFontCount() == 0) {
        ShowMessage<COKDialog>(IDS_NO_TARGET_FONT, this);
        return;
    }

    // One run at a time on the machine, held until the run ends; a run that
    // cannot take it changes nothing and closes with the message of a
    // stopped run. Where no lock can be taken at all the run goes on.
    platform::FileFailure lockFailure;
    if (m_run.ClaimRunLock(lockFailure) == platform::LockStatus::HeldElsewhere) {
        ShowWindow(ui::kSwHide);
        CEndDialog dialog;
        dialog.SetMessage(LoadString(IDS_REVISION_STOPPED));
        dialog.DoModal();
        EndDialog(ui::kIdOk);
        return;
    }

    // The main window is not shown again after this.
    ShowWindow(ui::kSwHide);

    CProgressDialog progress;
    progress.CreateModeless(this);
    progress.ShowWindow(ui::kSwShow);
    progress.UpdateWindow();

    WizardRunObserver observer;
    observer.progress = &progress;
    const run::Outcome outcome = m_run.Revise(observer);
    progress.DestroyWindow();

    ShowClosingMessage(outcome.message);
    m_run.ReleaseRunLock();
    EndDialog(ui::kIdOk);
}

void CMainDialog::ShowClosingMessage(const run::ClosingMessage& message) {
    // Owned by the (hidden) main window: the wizard's one taskbar button.
    const std::string text = texts::FormatResourceString(message.stringId, message.argument);
    if (message.stringId == IDS_REVISION_SUCCEEDED) {
        CNormalEndDialog dialog;
        dialog.SetMessage(text);
        if (dialog.DoModal(this) == ui::kIdOk) {
            env::RestartWindows();
        }
        return;
    }
    CEndDialog dialog;
    dialog.SetMessage(text);
    dialog.DoModal(this);
}

void CMainDialog::OnStop() {
    if (ShowMessage<CMessageDialog>(IDS_STOP_REVISION, this) == ui::kIdOk) {
        EndDialog(ui::kIdCancel);
    }
}

}  // namespace kanafix::app
