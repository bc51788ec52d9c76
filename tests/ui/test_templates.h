// Small dialog templates for the framework's tests.
#pragma once

#include "ui/dialog.h"
#include "ui/resource_module.h"

namespace kanafix::testing {

inline constexpr int kFullDialog = 500;       // system menu, every kind of control
inline constexpr int kPlainDialog = 501;      // no system menu
inline constexpr int kVisibleDialog = 502;    // visible at creation
// The template's icon control names this number in iconId and AddIcon stores the image under it,
// so both uses must stay the same.
inline constexpr int kIconId = 77;

// These ids tie the controls made below to the members bound in RecordingDialog::DoDataExchange;
// an id must keep the same kind of control in both places.
inline constexpr int kStaticId = 600;
inline constexpr int kWrapEditId = 601;
inline constexpr int kScrollEditId = 602;
inline constexpr int kLineEditId = 603;
inline constexpr int kBarId = 604;
inline constexpr int kListBoxId = 605;
inline constexpr int kListViewId = 606;
inline constexpr int kOtherButtonId = 607;

using ui::MakeControl;

// Built on the first call and then shared by every test of the program, so it is handed out const.
// A test that needs another style copies a template out of it and changes the copy.
inline const ui::ResourceModule& TestResources() {
    static const ui::ResourceModule module = [] {
        namespace cs = ui::control_style;
        namespace ds = ui::dialog_style;
        using ui::ControlKind;
        ui::ResourceModule made;

        ui::DialogTemplate full;
        full.id = kFullDialog;
        full.caption = "全部の部品";
        full.fontFace = "MS Shell Dlg";
        full.pointSize = 8;
        full.cx = 300;
        full.cy = 200;
        full.styles = ds::kCaption | ds::kSystemMenu | ds::kModalFrame;
        // The order counts as well as the ids: a Win32 test reaches the static text as
        // controls[3], so a new control belongs at the end.
        full.controls = {
            MakeControl(1, ControlKind::DefaultPushButton, "はい", 10, 170, 50, 14, cs::kTabStop),
            MakeControl(2, ControlKind::PushButton, "いいえ", 70, 170, 50, 14, cs::kTabStop),
            MakeControl(kOtherButtonId, ControlKind::PushButton, "他", 130, 170, 50, 14, cs::kTabStop),
            MakeControl(kStaticId, ControlKind::StaticText, "一行目\r\n二行目\n三行目", 10, 5, 120, 30),
            MakeControl(kWrapEditId, ControlKind::Edit, "", 140, 5, 60, 30, cs::kReadOnly | cs::kMultiLine),
            MakeControl(kScrollEditId, ControlKind::Edit, "", 210, 5, 60, 30,
                        cs::kReadOnly | cs::kMultiLine | cs::kAutoHScroll | cs::kAutoVScroll),
            MakeControl(kLineEditId, ControlKind::Edit, "", 10, 40, 60, 12, cs::kReadOnly),
            MakeControl(kBarId, ControlKind::ProgressBar, "", 80, 40, 100, 12, cs::kSmooth | cs::kBorder),
            MakeControl(kListBoxId, ControlKind::ListBox, "", 10, 60, 120, 50,
                        cs::kSorted | cs::kNoSelection | cs::kNoIntegralHeight | cs::kVScroll |
                            cs::kBorder | cs::kTabStop),
            MakeControl(kListViewId, ControlKind::ListView, "", 140, 60, 150, 100, cs::kBorder | cs::kTabStop),
        };
        // The icon number is set after MakeControl, and the control must be appended before
        // AddTemplate and before the copies below, or those dialogs would lack it.
        ui::ControlTemplate icon = MakeControl(ui::kNoControlId, ControlKind::Icon, "", 10, 120, 20, 20);
        icon.iconId = kIconId;
        full.controls.push_back(icon);
        made.AddTemplate(full);

        // Copied once the icon is in, so this dialog has the same eleven controls as the full one
        // and differs in id and styles alone.
        ui::DialogTemplate plain = full;
        plain.id = kPlainDialog;
        // Assigned afresh rather than combined with the copied styles, which is what drops
        // kSystemMenu.
        plain.styles = ds::kCaption | ds::kModalFrame;
        made.AddTemplate(plain);

        ui::DialogTemplate visible = full;
        visible.id = kVisibleDialog;
        visible.styles |= ds::kVisible;
        made.AddTemplate(visible);

        ui::IconImage image;
        image.width = 32;
        image.height = 32;
        // One value for each of the 32 * 32 = 1024 pixels, all the same colour; the top byte FF is
        // the alpha, so the icon is fully opaque.
        image.argb.assign(32 * 32, 0xFF336699u);
        made.AddIcon(kIconId, image);
        made.AddString(1, "文字列");
        return made;
    }();
    return module;
}

// A dialog of the test templates that records what reaches it.
class RecordingDialog : public ui::Dialog {
public:
    explicit RecordingDialog(int templateId = kFullDialog) : ui::Dialog(TestResources(), templateId) {}

    std::vector<int> commands;
    std::vector<int> sysCommands;
    std::vector<ui::Message> preTranslated;
    // Returned by PreTranslateMessage for every message, not only for keys.
    bool consumeKeys = false;
    int endInInit = 0;  // nonzero: OnInitDialog ends the dialog with it
    ui::StaticText staticText;
    ui::Edit wrapEdit;
    ui::Edit scrollEdit;
    ui::Edit lineEdit;
    ui::ProgressBar bar;
    ui::ListBox listBox;
    ui::ListView listView;
    // Paired with the line edit in DoDataExchange. The template leaves that edit empty, so this
    // text can only have come from here.
    std::string lineText = "初期値";

protected:
    void DoDataExchange(ui::DataExchange& dx) override {
        dx.BindControl(kStaticId, staticText);
        dx.BindControl(kWrapEditId, wrapEdit);
        dx.BindControl(kScrollEditId, scrollEdit);
        dx.BindControl(kLineEditId, lineEdit);
        dx.BindControl(kBarId, bar);
        dx.BindControl(kListBoxId, listBox);
        dx.BindControl(kListViewId, listView);
        dx.Text(kLineEditId, lineText);
    }
    // The base class runs first, also when the dialog is about to end. Since 0 in endInInit means
    // carry on, a dialog cannot be ended from here with the result 0.
    bool OnInitDialog() override {
        ui::Dialog::OnInitDialog();
        if (endInInit) {
            EndDialog(endInInit);
            return false;
        }
        return true;
    }
    // Recorded before the base class acts on it, so the id is already in the list while the base
    // handler runs. OnSysCommand keeps the same order.
    void OnCommand(int id) override {
        commands.push_back(id);
        ui::Dialog::OnCommand(id);
    }
    void OnSysCommand(int id) override {
        sysCommands.push_back(id);
        ui::Dialog::OnSysCommand(id);
    }
    // Keeps a copy of the message and answers with consumeKeys alone; the base class is not asked,
    // so its own handling does not run in these dialogs.
    bool PreTranslateMessage(const ui::Message& message) override {
        preTranslated.push_back(message);
        return consumeKeys;
    }
};

}  // namespace kanafix::testing
