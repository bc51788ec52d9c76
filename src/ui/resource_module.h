// The resources of a program: its dialog templates, its numbered texts and its
// icons, looked up by id as the dialogs need them.
#pragma once

#include <map>
#include <string>

#include "ui/dialog_template.h"

namespace kanafix::ui {

class ResourceModule {
public:
    void AddTemplate(DialogTemplate dialogTemplate);
    void AddString(int id, std::string text);
    void AddIcon(int id, IconImage icon);

    // Null when there is no such resource.
    const DialogTemplate* FindTemplate(int id) const;
    const IconImage* FindIcon(int id) const;
    // The text with that id; empty when there is none.
    std::string LoadString(int id) const;

    const std::map<int, DialogTemplate>& Templates() const { return templates_; }
    const std::map<int, std::string>& Strings() const { return strings_; }
    const std::map<int, IconImage>& Icons() const { return icons_; }

private:
    std::map<int, DialogTemplate> templates_;
    std::map<int, std::string> strings_;
    std::map<int, IconImage> icons_;
};

}  // namespace kanafix::ui
