#include "app/main_dialog.h"

#include <memory>
#include <string>

#include "app/about_dialog.h"
#include "app/message_dialogs.h"
#include "app/closing_message.h"
#include "app/progress_dialog.h"
#include "app/res/resource.h"
#include "app/res/resources.h"
#include "app/search_dialog.h"
#include "app/start_dialog.h"
#include "catalog/revision_catalog.h"
#include "env/environment.h"
#include "platform/platform.h"
#include "revise/font_reviser.h"
#include "revise/revision_status.h"

namespace kanafix::app {

namespace {

// The one column of the font list.
constexpr char kFontListHeading[] = "フォント名";
constexpr int kFontListColumnWidth = 600;

}  // namespace

CMainDialog::CMainDialog()
    : ui::Dialog(Resources(), IDD_MAIN_DIALOG), m_icon(Resources().FindIcon(IDR_MAINFRAME)) {}

CMainDialog::~CMainDialog() {
    catalog::RevisionCatalog::Release();
}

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

    // The catalogue is built before any check.
    catalog::RevisionCatalog::Instance();

    if (!CheckEnvironment()) {
        EndDialog(0);
        return false;
    }

    CStartDialog start;
    if (start.DoModal() == ui::kIdCancel) {
        EndDialog(0);
        return false;
    }

    m_fontList.InsertColumn(0, kFontListHeading, ui::kLvcfmtLeft, kFontListColumnWidth, 1);
    m_fontList.SetExtendedStyle(0, ui::kLvsExFullRowSelect);

    if (catalog::RevisionCatalog::Instance().EntryCount() == 0) {
        ShowMessage<COKDialog>(IDS_NO_REVISION_FILE);
        EndDialog(0);
        return false;
    }

    // The search runs behind the search window; a stopped search lists what
    // it found up to then.
    CSearchDialog search;
    search.CreateModeless(this);
    search.ShowWindow(ui::kSwShow);
    search.UpdateWindow();
    catalog::RevisionCatalog::Instance().SearchInstalledFonts(ReportSearchProgress, &search);

    const catalog::RevisionCatalog& found = catalog::RevisionCatalog::Instance();
    for (size_t i = 0; i < found.FoundFontCount(); ++i) {
        m_fontList.InsertItem(static_cast<int>(i), found.FoundFontAt(i).path);
    }
    search.DestroyWindow();
    return true;
}

int CMainDialog::CheckEnvironment() {
    char versionName[env::kVersionNameSize] = {};
    const int code = env::IdentifyWindowsVersion(versionName);
    if (code == env::kVersionQueryFailed) {
        ShowMessage<COKDialog>(IDS_SETUP_FAILED);
        return 0;
    }
    if (code == env::kVersionTooOld || code == env::kVersionNotRecognised) {
        ShowMessage<COKDialog>(IDS_UNSUPPORTED_SYSTEM);
        return 0;
    }
    if (env::CheckUserRights()) {
        return 1;
    }
    ShowMessage<COKDialog>(IDS_NO_ADMINISTRATOR);
    return 0;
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
    const catalog::RevisionCatalog& catalog = catalog::RevisionCatalog::Instance();
    const int fontCount = static_cast<int>(catalog.FoundFontCount());
    if (fontCount == 0) {
        ShowMessage<COKDialog>(IDS_NO_TARGET_FONT);
        return;
    }

    // One run at a time on the machine (another wizard under another name,
    // or kanafix-tool revise): two runs would revise a font twice. Held until
    // the run ends; a run that cannot take it changes nothing and closes
    // with the message of a stopped run.
    std::unique_ptr<platform::RunLock> runLock;
    platform::FileFailure lockFailure;
    if (platform::Process().ClaimRunLock(runLock, lockFailure) == platform::LockStatus::HeldElsewhere) {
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

    revise::RevisionStatus status = revise::kStatusOk;
    const catalog::FoundFont* font = nullptr;
    for (int i = 0; i < fontCount; ++i) {
        font = &catalog.FoundFontAt(static_cast<size_t>(i));
        auto reviser = std::make_unique<revise::FontReviser>();
        if (font->skip == 0) {
            status = reviser->ReviseFont(catalog.MakeRevisionTarget(*font), ReportProgress, &progress,
                                         fontCount, i);
        }
        reviser.reset();
        if (status != revise::kStatusOk) {
            break;  // `font` is the font that failed
        }
    }
    progress.DestroyWindow();

    ShowClosingMessage(status, *font);
    EndDialog(ui::kIdOk);
}

void CMainDialog::ShowClosingMessage(int status, const catalog::FoundFont& font) {
    std::string revisionPath;
    if (status == revise::kStatusRevisionUnreadable) {
        const catalog::RevisionEntry* entry = catalog::RevisionCatalog::Instance().FindEntryForFont(font);
        revisionPath = entry ? entry->revisionPath : "";
    }
    const ClosingMessage message = ChooseClosingMessage(status, font.path, revisionPath);
    if (message.stringId == IDS_REVISION_SUCCEEDED) {
        CNormalEndDialog dialog;
        dialog.SetMessage(message.text);
        if (dialog.DoModal() == ui::kIdOk) {
            env::RestartWindows();
        }
        return;
    }
    CEndDialog dialog;
    dialog.SetMessage(message.text);
    dialog.DoModal();
}

void CMainDialog::OnStop() {
    if (ShowMessage<CMessageDialog>(IDS_STOP_REVISION) == ui::kIdOk) {
        EndDialog(ui::kIdCancel);
    }
}

}  // namespace kanafix::app
