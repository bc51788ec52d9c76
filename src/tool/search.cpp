// kanafix-tool search [--host DIR] [--json] [--progress] [-q] [ROOT...]
//
// Builds the catalogue and runs the wizard's search, then prints each found
// font's path on its own line, in the order found (or, with --json, one
// object for the whole search). With ROOT... the given folders are searched
// as fixed drives instead of the machine's drives.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "catalog/revision_catalog.h"
#include "platform/platform.h"
#include "tool/commands.h"
#include "tool/empty_catalogue.h"
#include "tool/file_problem.h"
#include "tool/passed_over.h"
#include "tool/progress_printer.h"
#include "tool/roots_as_drives.h"
#include "tool/run_report.h"
#include "tool/search_progress.h"
#include "tool/text_format.h"

namespace kanafix::tool {
namespace {

constexpr char kCommand[] = "search";

int SearchAndPrint(catalog::RevisionCatalog& catalog, const UnattendedOptions& options, bool progress,
                   Console& console) {
    RunReport report(console, options, kCommand);
    for (const std::string& root : options.roots) {
        if (!platform::Files().FolderDevice(root)) {
            return UsageError(CommandNamed(kCommand), console,
                              "'" + PrintableText(root) + "': " + ReadProblem(console, root));
        }
    }
    if (catalog.EntryCount() == 0) {
        ReportEmptyCatalogue(catalog, kCommand, console);
        return report.Refused(1);
    }

    platform::Process().CatchInterrupt();
    ProgressPrinter printer(console, options.quiet);
    SearchProgress search{console, printer, catalog};
    search.plainLines = progress;
    catalog.recordPassedOver = true;
    if (options.roots.empty()) {
        catalog.SearchInstalledFonts(ReportSearchProgress, &search);
    } else {
        RootsAsDrives roots(platform::Machine(), options.roots);
        platform::ScopedMachine scoped(roots);
        catalog.SearchInstalledFonts(ReportSearchProgress, &search);
    }
    printer.Clear();

    for (size_t i = 0; i < catalog.FoundFontCount(); ++i) {
        const catalog::FoundFont& font = catalog.FoundFontAt(i);
        report.AddFound(font.path, font.entry, font.folder);
        if (options.json) {
            report.Preview(i);
        }
    }
    ReportPassedOver(catalog, console, report);
    return report.FinishSearch();
}

}  // namespace

int RunSearch(const ParsedArguments& args, Console& console) {
    UnattendedOptions options;
    options.json = args.Has("json");
    options.quiet = args.Has("quiet");
    options.roots = args.operands;
    const std::optional<std::string> host = args.Value("host");
    if (host && host->empty()) {
        return UsageError(CommandNamed(kCommand), console,
                          console.Text("--host needs a folder", "--host にはフォルダを指定してください"));
    }
    catalog::RevisionCatalog& catalog = host ? catalog::RevisionCatalog::InstanceForHost(*host)
                                             : catalog::RevisionCatalog::Instance();
    const int result = SearchAndPrint(catalog, options, args.Has("progress"), console);
    catalog::RevisionCatalog::Release();
    return result;
}

}  // namespace kanafix::tool
