#include "tool/unattended_run.h"

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/closing_message.h"
#include "app/res/string_table.h"
#include "catalog/revision_catalog.h"
#include "env/environment.h"
#include "platform/platform.h"
#include "revise/font_reviser.h"
#include "tool/dry_run.h"
#include "tool/progress_printer.h"
#include "tool/roots_as_drives.h"

namespace kanafix::tool {
namespace {

// The wizard's texts use "\r\n"; a terminal wants "\n".
std::string ForConsole(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    return text;
}

struct RunContext {
    ProgressPrinter& printer;
};

int ReportProgress(int overallPercent, int currentPercent, const char* line1, const char* line2,
                   void* context) {
    auto* run = static_cast<RunContext*>(context);
    run->printer.Report(overallPercent, currentPercent, line1, line2);
    return platform::Sys().InterruptRequested() ? 1 : 0;
}

int ReportSearch(const char* text, void* context) {
    auto* run = static_cast<RunContext*>(context);
    run->printer.Status(text);
    return platform::Sys().InterruptRequested() ? 1 : 0;
}

// The refusals of the environment checks, as the wizard makes them:
// nullopt when the run may go on.
std::optional<int> CheckEnvironment(std::ostream& err) {
    char name[env::kVersionNameSize] = {};
    const int code = env::IdentifyWindowsVersion(name);
    if (code == env::kVersionQueryFailed) {
        err << ForConsole(app::LoadResourceString(109)) << "\n";
        return kExitVersionQueryFailed;
    }
    if (code == env::kVersionTooOld || code == env::kVersionNotRecognised) {
        err << ForConsole(app::LoadResourceString(110)) << "\n";
        return kExitUnsupportedSystem;
    }
    if (env::CheckUserRights() == 0) {
        err << ForConsole(app::LoadResourceString(111)) << "\n";
        return kExitNoRights;
    }
    return std::nullopt;
}

bool Confirm(const catalog::RevisionCatalog& catalogue, Console& console) {
    console.err << "Revise these " << catalogue.FoundFontCount() << " font(s) in place? [y/N] ";
    console.err.flush();
    std::string answer;
    if (!std::getline(console.in, answer)) {
        return false;
    }
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES";
}

}  // namespace

int RunUnattended(const UnattendedOptions& options, Console& console) {
    // Ctrl-C becomes a stop request, answered like the wizard's stop button.
    platform::Sys().CatchInterrupt();

    // Folders named on the command line stand in for the machine's drives.
    std::unique_ptr<RootsAsDrives> roots;
    std::optional<platform::ScopedPlatform> rootsInForce;
    if (!options.roots.empty()) {
        roots = std::make_unique<RootsAsDrives>(platform::Sys(), options.roots);
        rootsInForce.emplace(*roots);
    }

    // Catalogue first, then the checks, as the wizard does.
    catalog::RevisionCatalog& catalogue = options.hostFolder.empty()
                                              ? catalog::RevisionCatalog::Instance()
                                              : catalog::RevisionCatalog::InstanceForHost(options.hostFolder);
    struct ReleaseCatalogue {
        ~ReleaseCatalogue() { catalog::RevisionCatalog::Release(); }
    } releaseCatalogue;

    if (std::optional<int> refusal = CheckEnvironment(console.err)) {
        return *refusal;
    }
    if (catalogue.EntryCount() == 0) {
        console.err << ForConsole(app::LoadResourceString(112)) << "\n";
        return kExitNoRevisionFiles;
    }

    ProgressPrinter printer(console.err, console.errorIsTerminal);
    RunContext run{printer};
    catalogue.SearchInstalledFonts(ReportSearch, &run);
    printer.Finish();
    if (platform::Sys().InterruptRequested()) {
        console.err << ForConsole(app::LoadResourceString(106)) << "\n";
        return revise::kStatusStopped;
    }

    const size_t count = catalogue.FoundFontCount();
    if (count == 0) {
        console.err << ForConsole(app::LoadResourceString(108)) << "\n";
        return kExitNoFontsFound;
    }
    for (size_t i = 0; i < count; ++i) {
        console.out << catalogue.FoundFontAt(i).path << "\n";
    }
    console.out.flush();

    if (!options.dryRun && !options.assumeYes) {
        if (!console.inputIsTerminal) {
            console.err << "Not on a terminal and --yes not given: nothing was changed.\n";
            return kExitNotConfirmed;
        }
        if (!Confirm(catalogue, console)) {
            console.err << "Nothing was changed.\n";
            return kExitNotConfirmed;
        }
    }

    revise::RevisionStatus status = revise::kStatusOk;
    std::string lastPath;
    const int fontCount = static_cast<int>(count);
    for (size_t i = 0; i < count && status == revise::kStatusOk; ++i) {
        const catalog::FoundFont& font = catalogue.FoundFontAt(i);
        if (font.skip != 0) {
            continue;
        }
        lastPath = font.path;
        if (options.dryRun) {
            status = DryRunFont(font.path, ReportProgress, &run, fontCount, static_cast<int>(i));
        } else {
            revise::FontReviser reviser;
            status = reviser.ReviseFont(font.path, ReportProgress, &run, fontCount, static_cast<int>(i));
        }
    }
    printer.Finish();

    const catalog::RevisionEntry* entry = catalogue.FindEntryForFont(lastPath);
    const app::ClosingMessage closing =
        app::ChooseClosingMessage(status, lastPath, entry != nullptr ? entry->revisionPath : "");
    if (status == revise::kStatusOk) {
        if (options.dryRun) {
            console.err << "Dry run: every font was revised into a temporary file and verified; "
                           "no installed font was changed.\n";
        } else {
            console.err << ForConsole(closing.text) << "\n";
            console.err << "No restart was requested. Restart the system, or run `fc-cache -f`, "
                           "so that the revised fonts take effect.\n";
        }
    } else {
        console.err << ForConsole(closing.text) << "\n";
    }
    return status;
}

}  // namespace kanafix::tool
