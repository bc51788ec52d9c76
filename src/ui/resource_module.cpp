/*
 * Keeps dialog templates, texts and icons in three maps keyed by id. Adding under an id already in
 * use replaces the earlier resource, and looking up an unknown id inserts nothing.
 */
#include "ui/resource_module.h"

#include <utility>

namespace kanafix::ui {

void ResourceModule::AddTemplate(DialogTemplate dialogTemplate) {
    const int id = dialogTemplate.id;
    templates_[id] = std::move(dialogTemplate);
}

void ResourceModule::AddString(int id, std::string text) {
    strings_[id] = std::move(text);
}

void ResourceModule::AddIcon(int id, IconImage icon) {
    icons_[id] = std::move(icon);
}

const DialogTemplate* ResourceModule::FindTemplate(int id) const {
    const auto found = templates_.find(id);
    // The pointer leads into the map, whose entries stay where they are when others are added.
    return found == templates_.end() ? nullptr : &found->second;
}

const IconImage* ResourceModule::FindIcon(int id) const {
    const auto found = icons_.find(id);
    return found == icons_.end() ? nullptr : &found->second;
}

std::string ResourceModule::LoadString(int id) const {
    const auto found = strings_.find(id);
    return found == strings_.end() ? std::string() : found->second;
}

}  // namespace kanafix::ui
