#include "app/res/resources.h"

#include "app/res/string_table.h"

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
    for (int id = kFirstStringId; id <= kLastStringId; ++id) {
        module.AddString(id, LoadResourceString(id));
    }
}

}  // namespace kanafix::app
