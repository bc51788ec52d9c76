// The wizard end to end on the offscreen platform: fake drives, version and
// rights, real fonts and revision files in a temporary folder, every dialog
// answered through its window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/res/resource.h"
#include "app/res/resources.h"
#include "app/wizard_app.h"
#include "app_test_support.h"
#include "catalog/revision_catalog.h"
#include "platform/platform.h"
#include "support/fake_platform.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"
#include "texts/string_table.h"
#include "ui/message_pump.h"
#include "ui/modal_script.h"

namespace kanafix::app {
namespace {

using testing::Bytes;
using ui::ModalScript;

// The fake platform of these tests also keeps the single-instance claims to
// itself, so that every test can start "another" copy.
class WizardPlatform : public testing::FakeMachine, public testing::FakeProcess {
public:
    std::set<std::string> claims;
    // insert reports whether the name was new: the first claim of "Kanafix.EXE" gives true, and a
    // second one false until the set is cleared.
    bool ClaimSingleInstance(const std::string& name) override { return claims.insert(name).second; }
    // The executables whose window a second start asked to bring to the
    // front, as the asked test answers for these two.
    std::vector<std::pair<bool, bool>> broughtToFront;
    // Puts two paths to the program's own test instead of looking for windows: the same folder,
    // once with Kanafix.exe and once with Other.exe. A recorded {true, false} shows that the file
    // name decides. It answers true whatever the test said.
    bool BringRunningCopyToFront(const std::function<bool(const std::string&)>& isCopy) override {
        broughtToFront.emplace_back(isCopy(temp + "Kanafix.exe"), isCopy(temp + "Other.exe"));
        return true;
    }
    std::string temp;
};

// Gives each test its own folder tree: app/host for revision files, drive as the one fixed drive
// and tmp as the temporary folder. A test usually fills it with AddFont, queues the answers to the
// dialogs in a ModalScript, calls RunWizard, which returns when the program has ended, and then
// compares the dialogs shown and the bytes left on the drive.
class WizardFlowTest : public testing::AppTest {
protected:
    void SetUp() override {
        // No file is created under this path. Its folder places host, where AddFont writes, and
        // its file name supplies the single-instance claim "Kanafix.EXE".
        platform_.executablePath = temp_.Join("app/Kanafix");
        platform_.administrator = true;
        platform_.drives = std::vector<platform::Drive>{
            {temp_.MakeFolder("drive"), platform::DriveType::Fixed}};
        platform_.tempFolder = temp_.MakeFolder("tmp");
        temp_.MakeFolder("app/host");
        scoped_ = std::make_unique<testing::ScopedFake<WizardPlatform>>(platform_);
    }
    void TearDown() override {
        // The override hides the base version, so it is called by hand; without it the catalogue
        // would reach the next test. The release runs while the fake platform is still in place.
        AppTest::TearDown();
        scoped_.reset();
    }

    struct InstalledFont {
        std::string path;          // the installed font
        std::string revisionPath;  // its revision file in host
        Bytes original;
        Bytes revised;             // what the revision makes of it
    };

    // Installs N-QRZ<name>.otf under `folder` of the drive and puts its
    // revision file into host. `usableHead` false: the revised font's head
    // table is too short to hold checkSumAdjustment, so it has none to use.
    InstalledFont AddFont(const std::string& name, const std::string& folder, uint8_t seed,
                          bool usableHead = true) {
        testing::SampleFontOptions options;
        options.contentSeed = seed;
        InstalledFont font;
        font.original = testing::SampleFont(options);
        // A different seed makes the revised content differ. The cast wraps at 256, so seed 1
        // gives 101 and seed 200 gives 44; adding 100 never comes back to the same seed.
        options.contentSeed = static_cast<uint8_t>(seed + 100);
        testing::FontSpec revisedSpec = testing::SampleFontSpec(options);
        for (testing::Table& table : revisedSpec.tables) {
            if (table.tag == "head" && !usableHead) {
                // checkSumAdjustment takes bytes 8 to 11 of an OpenType head table, so 8 bytes end
                // just before it.
                table.bytes.resize(8);
            }
        }
        font.revised = testing::BuildFont(revisedSpec);
        font.path = temp_.Write("drive/" + folder + "/N-QRZ" + name + ".otf", font.original);
        // Both files share a base name: N-QRZTorivane-Regular.otf on the drive goes with
        // N-QRZTorivane-Regular.krv in host. The revision is computed from the two byte arrays,
        // not from the written files.
        font.revisionPath = temp_.Write(
            "app/host/N-QRZ" + name + ".krv",
            testing::BuildRevisionFile(testing::RevisionBetween(font.original, font.revised)));
        return font;
    }

    // Runs the program as a new process (claims of earlier runs are gone
    // unless `keepClaims`): returns the ids of the modal dialogs it showed.
    std::vector<int> RunWizard(ModalScript& script, bool keepClaims = false) {
        // The claims outlive a run in platform_. Without clearing them, a second RunWizard in the
        // same test would be turned away as a second copy.
        if (!keepClaims) {
            platform_.claims.clear();
        }
        CWizardApp app;
        // Run returns 0 once the window system is up, whatever InitInstance reports, so refusals
        // and failed revisions end with 0 too. Tests tell the outcomes apart by the dialogs and
        // the files.
        EXPECT_EQ(app.Run(), 0);
        EXPECT_TRUE(script.Unexpected().empty());
        EXPECT_EQ(script.Pending(), 0u);
        return script.ShownIds();
    }

    static std::string FontListItem(ui::Dialog& main, int row) {
        auto* list = dynamic_cast<ui::ListViewWindow*>(main.GetDlgItem(IDC_FONT_LIST));
        return list ? list->ItemText(row, 0) : "<no list>";
    }

    // Members are destroyed in reverse order: the fake is taken out before platform_ goes, and the
    // folder tree goes last. Keep scoped_ below platform_.
    testing::TempDir temp_;
    WizardPlatform platform_;
    std::unique_ptr<testing::ScopedFake<WizardPlatform>> scoped_;
    ui::ScopedSleepHook noPauses_{[](int) {}};
};

TEST_F(WizardFlowTest, RefusalsEndTheWizardBeforeTheMainWindowShows) {
    struct Case {
        const char* name;
        // Breaks one thing on an otherwise working machine. The last row breaks nothing: no
        // AddFont call has filled host, and that alone leads to the refusal.
        std::function<void(WizardPlatform&)> arrange;
        bool startDialog;  // the refusal comes after the start dialog
        int message;
    } const cases[] = {
        {"version query fails",
         [](WizardPlatform& p) { p.extendedQueryAnswers = p.basicQueryAnswers = false; }, false,
         IDS_SETUP_FAILED},
        {"too old", [](WizardPlatform& p) { p.version = {0, 3, 10, ""}; }, false,
         IDS_UNSUPPORTED_SYSTEM},
        {"not recognised", [](WizardPlatform& p) { p.version = {2, 5, 2, ""}; }, false,
         IDS_UNSUPPORTED_SYSTEM},
        {"no administrator", [](WizardPlatform& p) { p.administrator = false; }, false,
         IDS_NO_ADMINISTRATOR},
        {"empty catalogue", [](WizardPlatform&) {}, true, IDS_NO_REVISION_FILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // RunWizard clears the claims of platform_, not of this object. A new machine per row
        // starts with none, and no row sees what an earlier one changed.
        WizardPlatform fresh;
        fresh.executablePath = platform_.executablePath;
        fresh.administrator = true;
        fresh.drives = platform_.drives;
        c.arrange(fresh);
        testing::ScopedFake scoped(fresh);
        ModalScript script;
        // RunWizard fails on unused steps, so the start dialog is queued only for the row that
        // gets that far.
        if (c.startDialog) {
            script.Press(IDD_START_DIALOG, 1);
        }
        script.Press(IDD_OK_DIALOG, 1);
        const std::vector<int> shown = RunWizard(script);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), IDD_OK_DIALOG);
        EXPECT_EQ(script.Shown().back().TextOf(IDC_MESSAGE_EDIT), texts::LoadResourceString(c.message));
        EXPECT_EQ(std::count(shown.begin(), shown.end(), IDD_MAIN_DIALOG), 0);
        EXPECT_EQ(fresh.restartRequests, 0);
    }
}

TEST_F(WizardFlowTest, LeavingTheStartDialogEndsTheWizard) {
    const InstalledFont font = AddFont("Torivane-Regular", "fonts", 1);
    ModalScript script;
    script.Press(IDD_START_DIALOG, 2).Press(IDD_MESSAGE_DIALOG, 1);
    EXPECT_EQ(RunWizard(script), (std::vector<int>{IDD_START_DIALOG, IDD_MESSAGE_DIALOG}));
    EXPECT_EQ(testing::ReadFileBytes(font.path), font.original);
}

TEST_F(WizardFlowTest, ExecuteWithAnEmptyListShows108AndTheMainWindowStays) {
    AddFont("Torivane-Regular", "fonts", 1);
    // The revision file stays in host. That gets the wizard past the empty-catalogue refusal and
    // lets the main window open with no rows.
    std::filesystem::remove(temp_.Join("drive/fonts/N-QRZTorivane-Regular.otf"));  // nothing installed
    ModalScript script;
    bool mainStayed = false;
    std::string heading;
    int columnWidth = 0;
    uint32_t listStyle = 0;
    // Starts at -1 because 0 is the expected count.
    int rows = -1;
    script.Press(IDD_START_DIALOG, 1);
    // Two presses happen in this window: the inspector clicks 実行 and gets the notice, then the
    // step itself presses button 2 and gets the confirmation. The steps for both are queued below,
    // before the run starts.
    script.Press(IDD_MAIN_DIALOG, 2, [&](ui::Dialog& main) {
        auto* list = dynamic_cast<ui::ListViewWindow*>(main.GetDlgItem(IDC_FONT_LIST));
        ASSERT_NE(list, nullptr);
        heading = list->ColumnHeading(0);
        columnWidth = list->ColumnWidth(0);
        listStyle = list->ExtendedStyle();
        rows = list->ItemCount();
        main.Window()->ClickButton(1, false);  // 実行, answered with 了　解 below
        mainStayed = main.IsWindowVisible();
    });
    const ui::Dialog* noticeOwner = nullptr;
    script.Press(IDD_OK_DIALOG, 1, [&](ui::Dialog& notice) { noticeOwner = notice.Parent(); });
    script.Press(IDD_MESSAGE_DIALOG, 1);  // 中止 confirmed
    EXPECT_EQ(RunWizard(script),
              (std::vector<int>{IDD_START_DIALOG, IDD_MAIN_DIALOG, IDD_OK_DIALOG, IDD_MESSAGE_DIALOG}));
    EXPECT_EQ(script.Shown()[2].TextOf(IDC_MESSAGE_EDIT), texts::LoadResourceString(IDS_NO_TARGET_FONT));
    EXPECT_EQ(script.Shown()[1].focusedControlId, 1);  // 実行
    EXPECT_TRUE(mainStayed);
    EXPECT_NE(noticeOwner, nullptr);  // 108 belongs to the main window
    EXPECT_EQ(heading, "フォント名");
    EXPECT_EQ(columnWidth, 600);
    EXPECT_EQ(listStyle, ui::kLvsExFullRowSelect);
    EXPECT_EQ(rows, 0);
}

// Every confirmation and closing message belongs to the wizard's window it
// is about (so it has no taskbar button of its own); the font list shows
// each whole path as the tip of its row.
TEST_F(WizardFlowTest, ConfirmationsAndTheClosingMessageBelongToTheWizardsWindow) {
    const InstalledFont font = AddFont("Torivane-Regular", "fonts", 1);
    ModalScript script;
    const ui::Dialog* start = nullptr;
    const ui::Dialog* main = nullptr;
    std::vector<const ui::Dialog*> owners;
    const auto ownerOf = [&](ui::Dialog& shown) { owners.push_back(shown.Parent()); };
    std::string tip;
    script.Press(IDD_START_DIALOG, 1, [&](ui::Dialog& shown) {
        start = &shown;
        shown.Window()->ClickButton(2, false);  // 中　止, answered いいえ below
    });
    // Two steps with the same template are used in the order they were queued, so this one answers
    // the start dialog and the later one the main window.
    script.Press(IDD_MESSAGE_DIALOG, 2, ownerOf);  // 102 from the start dialog
    script.Press(IDD_MAIN_DIALOG, 1, [&](ui::Dialog& shown) {
        main = &shown;
        auto* list = dynamic_cast<ui::ListViewWindow*>(shown.GetDlgItem(IDC_FONT_LIST));
        ASSERT_NE(list, nullptr);
        tip = list->ItemTip(0);
        shown.Window()->ClickButton(2, false);  // 中止, answered いいえ below
    });
    script.Press(IDD_MESSAGE_DIALOG, 2, ownerOf);    // 102 from the main window
    script.Press(IDD_NORMAL_END_DIALOG, 2, ownerOf);  // 105 after the run
    RunWizard(script);
    // Without these two checks a null start or main could equal a dialog without a parent. The
    // pointers are only compared, since the dialogs have ended by now.
    ASSERT_NE(start, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(owners, (std::vector<const ui::Dialog*>{start, main, main}));
    EXPECT_EQ(tip, font.path);
    EXPECT_EQ(testing::ReadFileBytes(font.path), font.revised);
}

TEST_F(WizardFlowTest, StopInTheMainWindowAsksAndTouchesNoFont) {
    const InstalledFont font = AddFont("Torivane-Regular", "fonts", 1);
    ModalScript script;
    bool stayedAfterNo = false;
    script.Press(IDD_START_DIALOG, 1);
    script.Press(IDD_MAIN_DIALOG, 2, [&](ui::Dialog& main) {
        // Esc asks first and gets いいえ; the step's own press of button 2 asks again and gets はい.
        // That is why two confirmations are queued.
        main.Window()->PressKey(ui::kVkEscape, false);  // the same question; いいえ below
        stayedAfterNo = main.IsWindowVisible();
    });
    script.Press(IDD_MESSAGE_DIALOG, 2);
    script.Press(IDD_MESSAGE_DIALOG, 1);
    RunWizard(script);
    EXPECT_TRUE(stayedAfterNo);
    EXPECT_EQ(script.Shown().at(2).TextOf(IDC_MESSAGE_EDIT), texts::LoadResourceString(IDS_STOP_REVISION));
    EXPECT_EQ(testing::ReadFileBytes(font.path), font.original);
    EXPECT_EQ(platform_.restartRequests, 0);
}

TEST_F(WizardFlowTest, SuccessOffersTheRestartWhichOnlyItsRestartButtonGives) {
    for (const int button : {2, 1}) {  // キャンセル, then 再起動
        SCOPED_TRACE(button);
        const InstalledFont font = AddFont("Torivane-Regular", "fonts" + std::to_string(button), 1);
        // platform_ counts on across both rounds, so the check uses the difference: 0 after キャンセル,
        // 1 after 再起動.
        const int restartsBefore = platform_.restartRequests;
        ModalScript script;
        std::string listed;
        script.Press(IDD_START_DIALOG, 1);
        script.Press(IDD_MAIN_DIALOG, 1, [&](ui::Dialog& main) { listed = FontListItem(main, 0); });
        script.Press(IDD_NORMAL_END_DIALOG, button);
        EXPECT_EQ(RunWizard(script),
                  (std::vector<int>{IDD_START_DIALOG, IDD_MAIN_DIALOG, IDD_NORMAL_END_DIALOG}));
        EXPECT_EQ(listed, font.path);
        EXPECT_EQ(script.Shown()[2].TextOf(IDC_MESSAGE_STATIC), texts::LoadResourceString(IDS_REVISION_SUCCEEDED));
        EXPECT_EQ(testing::ReadFileBytes(font.path), font.revised);
        EXPECT_EQ(platform_.restartRequests - restartsBefore, button == 1 ? 1 : 0);
        // Clears the first round's font and revision file away. Otherwise row 0 of the next round
        // could be the font that is already revised. Both folders are made again because the
        // platform's drive list and the program still point at them.
        std::filesystem::remove_all(temp_.Join("drive"));
        std::filesystem::remove_all(temp_.Join("app/host"));
        temp_.MakeFolder("drive");
        temp_.MakeFolder("app/host");
    }
}

TEST_F(WizardFlowTest, RevisesTheBundledSample) {
    const char* source = std::getenv("KANAFIX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path samples = std::filesystem::path(source) / "samples";
    std::vector<std::string> installed;
    for (const char* face : {"Regular", "Bold"}) {
        // Only the .krv files go into host, without the manifest and its signature, so this run
        // uses an unsigned folder.
        const std::string name = std::string("N-QRZTorivane-") + face;
        std::filesystem::copy_file(samples / "host" / (name + ".krv"), temp_.Join("app/host/" + name + ".krv"));
        installed.push_back(temp_.Write("drive/usr/share/fonts/torivane/" + name + ".otf",
                                        testing::ReadFileBytes((samples / "installed" / (name + ".otf")).string())));
    }
    ModalScript script;
    int rows = 0;
    script.Press(IDD_START_DIALOG, 1);
    script.Press(IDD_MAIN_DIALOG, 1, [&](ui::Dialog& main) {
        rows = dynamic_cast<ui::ListViewWindow*>(main.GetDlgItem(IDC_FONT_LIST))->ItemCount();
    });
    script.Press(IDD_NORMAL_END_DIALOG, 2);
    EXPECT_EQ(RunWizard(script), (std::vector<int>{IDD_START_DIALOG, IDD_MAIN_DIALOG, IDD_NORMAL_END_DIALOG}));
    EXPECT_EQ(rows, 2);
    for (const std::string& path : installed) {
        SCOPED_TRACE(path);
        const std::string name = std::filesystem::path(path).filename().string();
        const Bytes before = testing::ReadFileBytes((samples / "installed" / name).string());
        const Bytes vendor = testing::ReadFileBytes((samples / "revised" / name).string());
        const Bytes after = testing::ReadFileBytes(path);
        // Whole files are not compared: the name strings are expected to differ, so the checks are
        // the total size, the CFF table and the serial.
        EXPECT_EQ(after.size(), vendor.size());
        EXPECT_EQ(testing::TableBytes(after, "CFF "), testing::TableBytes(vendor, "CFF "));
        // The installed copy keeps its own serial.
        EXPECT_EQ(testing::NameString(after, 1, 0, 0, 13), testing::NameString(before, 1, 0, 0, 13));
        // Shows that the two samples really have different serials; with equal ones the check
        // above would prove nothing.
        EXPECT_NE(testing::NameString(after, 1, 0, 0, 13), testing::NameString(vendor, 1, 0, 0, 13));
    }
}

// A signed host folder whose signature does not match its manifest gives no
// revision file: the wizard says so as for an empty folder (112), and the
// installed font stays as it was.
TEST_F(WizardFlowTest, ATamperedSignedHostFolderShows112AndTouchesNoFont) {
    const char* source = std::getenv("KANAFIX_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path samples = std::filesystem::path(source) / "samples";
    const std::string name = "N-QRZTorivane-Regular";
    for (const std::string& file : {name + ".krv", std::string("kanafix-manifest.txt"), std::string("kanafix-manifest.sig")}) {
        std::filesystem::copy_file(samples / "host" / file, temp_.Join("app/host/" + file));
    }
    Bytes signature = testing::ReadFileBytes(temp_.Join("app/host/kanafix-manifest.sig"));
    // Flips one bit and keeps the length, for example 0x40 becomes 0x41. at() throws if the
    // signature has fewer than 21 bytes.
    signature.at(20) ^= 0x01;
    std::filesystem::remove(temp_.Join("app/host/kanafix-manifest.sig"));
    temp_.Write("app/host/kanafix-manifest.sig", signature);
    const Bytes original = testing::ReadFileBytes((samples / "installed" / (name + ".otf")).string());
    const std::string font = temp_.Write("drive/usr/share/fonts/torivane/" + name + ".otf", original);

    ModalScript script;
    script.Press(IDD_START_DIALOG, 1);
    script.Press(IDD_OK_DIALOG, 1);
    EXPECT_EQ(RunWizard(script), (std::vector<int>{IDD_START_DIALOG, IDD_OK_DIALOG}));
    EXPECT_EQ(script.Shown().back().TextOf(IDC_MESSAGE_EDIT), texts::LoadResourceString(IDS_NO_REVISION_FILE));
    EXPECT_EQ(testing::ReadFileBytes(font), original);
}

TEST_F(WizardFlowTest, ASecondFontThatFailsShows114WithItsPath) {
    const InstalledFont a = AddFont("Torivane-Regular", "fonts/a", 1);
    const InstalledFont b = AddFont("Torivane-Bold", "fonts/b", 2);
    ModalScript script;
    // The test does not rely on the order of the list: whichever font is in row 1 is spoiled, and
    // the expected bytes are chosen by path at the end.
    std::string first;
    std::string second;
    script.Press(IDD_START_DIALOG, 1);
    int selected = -1;
    script.Press(IDD_MAIN_DIALOG, 1, [&](ui::Dialog& main) {
        first = FontListItem(main, 0);
        second = FontListItem(main, 1);
        // No row is selected when the run starts, yet the first font is revised: the run does not
        // go by the selection.
        selected = dynamic_cast<ui::ListViewWindow*>(main.GetDlgItem(IDC_FONT_LIST))->SelectedCount();
        // The second font in the list stops being a font before the run.
        temp_.Write(std::filesystem::path(second).lexically_relative(temp_.path()).string(),
                    std::string("no longer a font"));
    });
    script.Press(IDD_END_DIALOG, 1);
    EXPECT_EQ(RunWizard(script), (std::vector<int>{IDD_START_DIALOG, IDD_MAIN_DIALOG, IDD_END_DIALOG}));
    ASSERT_EQ((std::set<std::string>{first, second}), (std::set<std::string>{a.path, b.path}));
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(script.Shown()[2].TextOf(IDC_MESSAGE_STATIC),
              texts::FormatResourceString(IDS_INSTALLED_FONT_UNREADABLE, second));
    EXPECT_EQ(testing::ReadFileBytes(first), first == a.path ? a.revised : b.revised);  // stays revised
    // One font was revised, but a run that ends in this failure asks for no restart.
    EXPECT_EQ(platform_.restartRequests, 0);
}

TEST_F(WizardFlowTest, AnUnreadableRevisionFileShows113WithItsFileName) {
    const InstalledFont font = AddFont("Torivane-Regular", "fonts", 1);
    ModalScript script;
    script.Press(IDD_START_DIALOG, 1);
    // Deletes the file after the wizard has found it and before button 1 starts the run. Removed
    // any earlier, it would leave host empty and lead to message 112.
    script.Press(IDD_MAIN_DIALOG, 1, [&](ui::Dialog&) { std::filesystem::remove(font.revisionPath); });
    script.Press(IDD_END_DIALOG, 1);
    EXPECT_EQ(RunWizard(script), (std::vector<int>{IDD_START_DIALOG, IDD_MAIN_DIALOG, IDD_END_DIALOG}));
    // Spelled out as a literal, this pins the wording and shows that the message takes the bare
    // file name, not the path.
    EXPECT_EQ(script.Shown()[2].TextOf(IDC_MESSAGE_STATIC),
              "改訂ファイル(N-QRZTorivane-Regular.krv)の読み込みに失敗しました。");
    EXPECT_EQ(testing::ReadFileBytes(font.path), font.original);
}

TEST_F(WizardFlowTest, ARevisedFontWithoutAUsableHeadTableShows115WithItsPath) {
    // The installed font and its revision file are both in place. The fault lies in the result,
    // whose head table has 8 bytes, and the installed font has to keep its original bytes.
    const InstalledFont font = AddFont("Torivane-Regular", "fonts", 1, /*usableHead=*/false);
    ModalScript script;
    script.Press(IDD_START_DIALOG, 1).Press(IDD_MAIN_DIALOG, 1).Press(IDD_END_DIALOG, 1);
    EXPECT_EQ(RunWizard(script), (std::vector<int>{IDD_START_DIALOG, IDD_MAIN_DIALOG, IDD_END_DIALOG}));
    EXPECT_EQ(script.Shown()[2].TextOf(IDC_MESSAGE_STATIC),
              texts::FormatResourceString(IDS_NEW_FONT_NOT_MADE, font.path));
    EXPECT_EQ(testing::ReadFileBytes(font.path), font.original);
}

TEST_F(WizardFlowTest, TheAboutItemEndsTheWindowMenuAndOpensTheAboutBox) {
    AddFont("Torivane-Regular", "fonts", 1);
    ModalScript script;
    std::vector<ui::MenuItem> menu;
    bool mainStayed = false;
    script.Press(IDD_START_DIALOG, 1);
    script.Press(IDD_MAIN_DIALOG, 2, [&](ui::Dialog& main) {
        menu = main.Window()->MenuItems();
        // Opens the about box while the main window is still running; the step's press of button 2
        // then asks the question that ends the run.
        main.Window()->ChooseMenuItem(IDM_ABOUTBOX);
        mainStayed = main.IsWindowVisible();
    });
    script.Press(IDD_ABOUTBOX, 1);
    script.Press(IDD_MESSAGE_DIALOG, 1);
    EXPECT_EQ(RunWizard(script),
              (std::vector<int>{IDD_START_DIALOG, IDD_MAIN_DIALOG, IDD_ABOUTBOX, IDD_MESSAGE_DIALOG}));
    ASSERT_GE(menu.size(), 2u);
    EXPECT_TRUE(menu[menu.size() - 2].separator);
    EXPECT_EQ(menu.back().id, IDM_ABOUTBOX);
    EXPECT_EQ(menu.back().text, texts::LoadResourceString(IDS_ABOUTBOX));
    EXPECT_TRUE(mainStayed);
}

TEST_F(WizardFlowTest, ASecondCopyUnderTheSameNameShowsNothingAndBringsTheFirstToTheFront) {
    platform_.claims = {"Kanafix.EXE"};  // held by the first copy
    platform_.temp = temp_.Join("elsewhere/");
    ModalScript script;
    // keepClaims is true because RunWizard would otherwise wipe the claim set above and the
    // program would start as the first copy.
    EXPECT_TRUE(RunWizard(script, true).empty());
    // The first copy is known by its executable's name, wherever it lies.
    EXPECT_EQ(platform_.broughtToFront, (std::vector<std::pair<bool, bool>>{{true, false}}));
    // Under another file name the program runs (and refuses the empty host).
    platform_.executablePath = temp_.Join("app/Fix.bin");
    script.Press(IDD_START_DIALOG, 1).Press(IDD_OK_DIALOG, 1);
    EXPECT_EQ(RunWizard(script, true), (std::vector<int>{IDD_START_DIALOG, IDD_OK_DIALOG}));
    // The claim is the file name with its extension replaced by .EXE: app/Kanafix gives
    // Kanafix.EXE and Fix.bin gives Fix.EXE.
    EXPECT_EQ(platform_.claims, (std::set<std::string>{"Kanafix.EXE", "Fix.EXE"}));
    EXPECT_EQ(platform_.broughtToFront.size(), 1u) << "a copy that runs brings nothing";
}

}  // namespace
}  // namespace kanafix::app
