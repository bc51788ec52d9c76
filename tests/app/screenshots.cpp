// Renders every dialog of the wizard, filled as the user sees it, to PNG
// files: kanafix_screenshots [folder] (default: ./screenshots).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/about_dialog.h"
#include "app/message_dialogs.h"
#include "app/progress_dialog.h"
#include "app/res/resource.h"
#include "app/res/resources.h"
#include "app/search_dialog.h"
#include "app/start_dialog.h"
#include "app/wizard_app.h"
#include "catalog/revision_catalog.h"
#include "platform/platform.h"
#include "revise/progress_report.h"
#include "support/fake_platform.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"
#include "texts/string_table.h"
#include "ui/message_pump.h"
#include "ui/modal_script.h"
#include "ui/window_system.h"

namespace kanafix::app {
namespace {

// Paths as the user sees them on each system.
#ifdef _WIN32
constexpr char kSampleFolder[] = "C:\\Windows\\Fonts\\";
#else
// Renders the wizard's windows to PNG files and counts what goes wrong on the way. main passes the
// folder to Run, which opens a window system session, shows the modal dialogs through Shooter,
// runs the wizard once for the main window, and fills the progress and search windows by sending
// each a report. Shooter checks that a window fits before saving it. Its failure count becomes the
// exit code, so one bad picture does not keep the others from being made.
constexpr char kSampleFolder[] = "/usr/share/fonts/opentype/torivane/";
#endif
const std::string kSampleFont = std::string(kSampleFolder) + "N-QRZ-Torivane-Regular.otf";

// Holds the target folder and the running count of failures; one object serves the whole run, so
// the count covers each window.
class Shooter {
public:
    explicit Shooter(std::string folder) : folder_(std::move(folder)) {}

    // The fit is checked first, so a window that is cut off is reported even if its image cannot
    // be written. For a dialog without a window the check returns quietly, and the failed save is
    // counted here.
    void Save(ui::Dialog& dialog, const std::string& name) {
        CheckFits(dialog, name);
        const std::string path = folder_ + "/" + name + ".png";
        if (dialog.Window() && dialog.Window()->SaveImage(path)) {
            std::printf("%s\n", path.c_str());
        } else {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            ++failures_;
        }
    }

    // Runs a modal dialog, saving it once it is up, then presses `button`.
    template <typename T>
    void Modal(T& dialog, const std::string& name, int button = 1) {
        ui::ModalScript script;
        // Planned before DoModal, which returns only once the dialog has closed. The picture is
        // taken in the callback, while the dialog is still up.
        script.Press(dialog.TemplateId(), button, [&](ui::Dialog& shown) { Save(shown, name); });
        dialog.DoModal();
        // A pending entry means the planned dialog never came up; an unexpected one means that
        // some other dialog did.
        if (!script.Unexpected().empty() || script.Pending() != 0) {
            std::fprintf(stderr, "%s: the dialog did not run as planned\n", name.c_str());
            ++failures_;
        }
    }

    // T needs SetMessage besides what Modal uses. The text is set before the dialog runs, so it is
    // there when the picture is taken.
    template <typename T>
    void Message(const std::string& text, const std::string& name) {
        T dialog;
        dialog.SetMessage(text);
        Modal(dialog, name);
    }

    // The window lies inside its screen's work area and every control
    // inside the window: nothing is cut off. Prints the window's size.
    void CheckFits(ui::Dialog& dialog, const std::string& name) {
        ui::DialogWindow* window = dialog.Window();
        if (!window) {
            return;
        }
        const ui::PixelRect frame = window->FrameRect();
        const ui::PixelRect area = window->WorkArea();
        std::printf("%s: %dx%d at %d,%d in a work area of %dx%d\n", name.c_str(), frame.width, frame.height,
                    frame.x, frame.y, area.width, area.height);
        // The frame is compared with the work area's own origin and not with 0, as an area need
        // not start at the screen's corner.
        if (frame.x < area.x || frame.y < area.y || frame.Right() > area.Right() || frame.Bottom() > area.Bottom()) {
            std::fprintf(stderr, "%s: the window is not inside the work area\n", name.c_str());
            ++failures_;
        }
        for (const ui::ControlWindow* control : window->Controls()) {
            // Controls are measured within the client area, not on the screen. One that ends
            // exactly at the edge still counts as inside.
            if (control->Left() < 0 || control->Top() < 0 || control->Left() + control->Width() > window->ClientWidth() ||
                control->Top() + control->Height() > window->ClientHeight()) {
                std::fprintf(stderr, "%s: control %d is cut off\n", name.c_str(), control->Id());
                ++failures_;
            }
        }
    }

    // Lets code that runs dialogs without Modal add its failure to the same count.
    void Fail() { ++failures_; }
    int failures() const { return failures_; }

private:
    std::string folder_;
    int failures_ = 0;
};

// The main window as it stands after a search that found two fonts: the
// wizard runs for real on a fake machine whose one fixed drive is a
// temporary folder.
void ShootMainWindow(Shooter& shooter) {
    testing::TempDir temp;
    testing::FakeMachine machine;
    machine.executablePath = temp.Join("app/Kanafix");
    machine.administrator = true;
    machine.drives = std::vector<platform::Drive>{{temp.MakeFolder("drive"), platform::DriveType::Fixed}};
    machine.tempFolder = temp.MakeFolder("tmp");
    // Declared after the temporary folder and the machine, so it is undone before either of them
    // is destroyed.
    const platform::ScopedMachine scoped(machine);
    uint8_t seed = 1;
    for (const char* face : {"Torivane-Regular", "Torivane-Bold"}) {
        testing::SampleFontOptions options;
        options.contentSeed = seed++;
        const testing::Bytes installed = testing::SampleFont(options);
        // Keeps the contents apart: the first font is installed with seed 1 and revised with 101,
        // the second with 2 and 102. The revision file is then built from the difference of each
        // pair.
        options.contentSeed = static_cast<uint8_t>(options.contentSeed + 100);
        const testing::Bytes revised = testing::SampleFont(options);
        temp.Write(std::string("drive/usr/share/fonts/opentype/torivane/N-QRZ") + face + ".otf", installed);
        // Goes under the folder of the fake executable, with the same base name as the font on the
        // drive.
        temp.Write(std::string("app/host/N-QRZ") + face + ".krv",
                   testing::BuildRevisionFile(testing::RevisionBetween(installed, revised)));
    }
    ui::ModalScript script;
    // The answers follow the order of the run: the start dialog goes on, the main window is saved
    // and then left by button 2, and the question this raises is confirmed. That makes the three
    // dialogs checked below.
    script.Press(IDD_START_DIALOG, 1);
    script.Press(IDD_MAIN_DIALOG, 2, [&](ui::Dialog& main) { shooter.Save(main, "102-main"); });
    script.Press(IDD_MESSAGE_DIALOG, 1);
    CWizardApp wizard;
    wizard.Run();
    if (script.Shown().size() != 3 || !script.Unexpected().empty()) {
        std::fprintf(stderr, "102-main: the wizard did not run as planned\n");
        shooter.Fail();
    }
}

int Run(const std::string& folder) {
    // A folder that already exists is fine; one that cannot be created throws.
    std::filesystem::create_directories(folder);
    ui::WindowSystemSession session;
    if (!session.IsRunning()) {
        std::fprintf(stderr, "no window system\n");
        return 1;
    }
    // Turns the pauses into nothing for the whole run, the wizard's own included.
    ui::ScopedSleepHook noPauses([](int) {});
    Shooter shooter(folder);

    CAboutDialog about;
    shooter.Modal(about, "100-about");
    CStartDialog start;
    shooter.Modal(start, "129-start");
    catalog::RevisionCatalog::Release();

    shooter.Message<CEndDialog>(texts::FormatResourceString(IDS_INSTALLED_FONT_UNREADABLE, kSampleFont),
                                "131-end-114-font-unreadable");
    shooter.Message<CEndDialog>(LoadString(IDS_REVISION_STOPPED), "131-end-106-stopped");
    shooter.Message<CEndDialog>(
        texts::FormatResourceString(IDS_REVISION_FILE_UNREADABLE, "N-QRZ-Torivane-Regular.bin"),
        "131-end-113-revision-unreadable");
    shooter.Message<CMessageDialog>(LoadString(IDS_STOP_REVISION), "132-message-102-stop-revision");
    shooter.Message<CMessageDialog>(LoadString(IDS_STOP_SEARCH), "132-message-116-stop-search");
    shooter.Message<COKDialog>(LoadString(IDS_SETUP_FAILED), "133-ok-109-setup-failed");
    shooter.Message<COKDialog>(LoadString(IDS_NO_ADMINISTRATOR), "133-ok-111-no-administrator");
    shooter.Message<COKDialog>(LoadString(IDS_NO_TARGET_FONT), "133-ok-108-no-target-font");
    shooter.Message<CNormalEndDialog>(LoadString(IDS_REVISION_SUCCEEDED), "134-normal-end-105");

    ShootMainWindow(shooter);

    CProgressDialog progress;
    progress.CreateModeless(nullptr);
    progress.ShowWindow(ui::kSwShow);
    // The report fills in the bars and texts; a newly created window has empty fields.
    ReportProgress(revise::ProgressEvent{62, 75, revise::kStepChecksum, kSampleFont}, &progress);
    ui::PumpMessages();
    shooter.Save(progress, "130-progress");
    progress.DestroyWindow();

    CSearchDialog search;
    search.CreateModeless(nullptr);
    search.ShowWindow(ui::kSwShow);
    ReportSearchProgress({texts::SearchStep::WalkingFolder, kSampleFolder}, &search);
    // Lets waiting messages be handled before the picture is taken.
    ui::PumpMessages();
    shooter.Save(search, "170-search");
    search.DestroyWindow();

    return shooter.failures() == 0 ? 0 : 1;
}

}  // namespace
}  // namespace kanafix::app

int main(int argc, char** argv) {
#ifndef _WIN32
    // The last argument 0 keeps a value the caller has already set. This has to come before Run,
    // which starts the window system.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // Qt: no display needed
#endif
    return kanafix::app::Run(argc > 1 ? argv[1] : "screenshots");
}
