/*
 * Shows the family to be revised in a list box bound by DoDataExchange and filled in OnInitDialog,
 * and asks before a cancel closes the dialog.
 */
#include "app/start_dialog.h"

#include "app/message_dialogs.h"
#include "app/res/resource.h"
#include "app/res/resources.h"
#include "catalog/revision_catalog.h"

namespace kanafix::app {

CStartDialog::CStartDialog() : ui::Dialog(Resources(), IDD_START_DIALOG) {}

void CStartDialog::DoDataExchange(ui::DataExchange& dx) {
    ui::Dialog::DoDataExchange(dx);
    dx.BindControl(IDC_FAMILY_LIST, m_familyList);
}

bool CStartDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    // The catalogue exists already; the call only makes sure of it.
    catalog::RevisionCatalog::Instance();
    m_familyList.InsertString(-1, kFamilyDisplayName);
    return true;
}

void CStartDialog::OnCancel() {
    // Any answer but OK leaves the dialog open; OK ends it with kIdCancel.
    if (ShowMessage<CMessageDialog>(IDS_STOP_REVISION, this) == ui::kIdOk) {
        EndDialog(ui::kIdCancel);
    }
}

}  // namespace kanafix::app
