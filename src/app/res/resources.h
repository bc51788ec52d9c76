// The wizard's resources: dialog templates, the string table and the icon.
#pragma once

#include <string>

#include "ui/resource_module.h"

namespace kanafix::app {

// The one resource module of the program, filled on first use.
const ui::ResourceModule& Resources();

// A numbered text of the string table (empty when there is none).
std::string LoadString(int id);

// The parts the module is made of: the templates, the texts of the string
// table (the catalogue of texts, shared with kanafix-tool) and the icon.
void AddDialogTemplates(ui::ResourceModule& module);
void AddStringTable(ui::ResourceModule& module);
void AddIcons(ui::ResourceModule& module);

}  // namespace kanafix::app
