// Shared pieces of the wizard's tests.
#pragma once

#include <gtest/gtest.h>

#include "catalog/revision_catalog.h"
#include "ui/backend.h"
#include "ui/dialog.h"
#include "ui/modal_script.h"

namespace kanafix::testing {

// Leaves no catalogue behind for the next test.
class AppTest : public ::testing::Test {
protected:
    void TearDown() override { catalog::RevisionCatalog::Release(); }
};

// The text a control of a live dialog shows.
inline std::string ControlText(ui::Dialog& dialog, int id) {
    ui::ControlWindow* control = dialog.GetDlgItem(id);
    return control ? control->Text() : std::string("<no control>");
}

// Whether the edit control `id` of a live dialog wraps long lines.
inline bool EditWraps(ui::Dialog& dialog, int id) {
    auto* edit = dynamic_cast<ui::EditWindow*>(dialog.GetDlgItem(id));
    return edit && edit->WrapsLines();
}

}  // namespace kanafix::testing
