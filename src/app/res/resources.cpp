/*
 * Builds the resource module once, on the first call of Resources(), from dialog templates, texts
 * and icons, and gives that same object to later callers; LoadString looks its texts up there.
 */
#include "app/res/resources.h"

#include "texts/string_table.h"

namespace kanafix::app {

const ui::ResourceModule& Resources() {
    static const ui::ResourceModule module = [] {
        ui::ResourceModule made;
        AddDialogTemplates(made);
        AddStringTable(made);
        AddIcons(made);
        return made;
    }();
    return module;
}

std::string LoadString(int id) {
    return Resources().LoadString(id);
}

void AddStringTable(ui::ResourceModule& module) {
    for (int id = texts::kFirstStringId; id <= texts::kLastStringId; ++id) {
        module.AddString(id, texts::LoadResourceString(id));
    }
}

}  // namespace kanafix::app
