// kanafix-tool search [--host DIR] [--exclude PATTERN]... [-x] [--json] [--progress] [-q] [-v] [ROOT...]
//
// Builds the catalogue and runs the wizard's search, then prints each found
// font's path on its own line, in the order found (or, with --json, one
// object for the whole search). With ROOT... the given folders are searched
// as fixed drives instead of the machine's drives. A missing revision file
// and a host folder that does not exist end it with the codes revise gives.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "catalog/revision_catalog.h"
#include "platform/platform.h"
#include "revise/font_reviser.h"
#include "revise/revised_font_sink.h"
#include "run/revision_run.h"
#include "tool/commands/commands.h"
#include "tool/commands/empty_catalogue.h"
#include "tool/report/file_problem.h"
#include "tool/commands/host_trust.h"
#include "tool/report/passed_over.h"
#include "tool/report/progress_printer.h"
#include "tool/report/run_report.h"
#include "tool/report/search_progress.h"
#include "tool/text_format.h"
#include "tool/commands/unattended_run.h"

namespace kanafix::tool {
namespace {

constexpr char kCommand[] = "search";

// The search's progress on the printer.
class SearchObserver : public run::RunObserver {
public:
    explicit SearchObserver(SearchProgress& search) : search_(search) {}
    int OnSearchProgress(const catalog::SearchEvent& event) override { return ReportSearchProgress(event, &search_); }
    int OnFontProgress(const revise::ProgressEvent&) override { return 0; }  // no font is revised

private:
    SearchProgress& search_;
};

ExitCode SearchAndPrint(run::RevisionRun& searchRun, const UnattendedOptions& options, bool progress,
                   Console& console) {
    RunReport report(console, options, kCommand);
    for (const std::string& root : options.roots) {
        if (!platform::Files().FolderDevice(root)) {
            return UsageError(CommandNamed(kCommand), console,
                              "'" + PrintableText(root) + "': " + ReadProblem(console, root));
        }
    }
    catalog::RevisionCatalog& catalog = searchRun.LoadCatalogue();
    ReportHostTrust(catalog, kCommand, console);
    report.SetHostTrust(catalog.HostReport().trust);
    report.SetHostProblems(HostFolderProblems(catalog, console));
    if (ReportRefusedHost(catalog, kCommand, console)) {
        return report.Refused(ExitCode::HostRefused);
    }
    if (catalog.EntryCount() == 0) {
        ReportEmptyCatalogue(catalog, kCommand, console);
        return report.Refused(ExitCode::NoRevisionFiles);
    }

    platform::Process().CatchInterrupt();
    ProgressPrinter printer(console, options.quiet);
    SearchProgress search{console, printer, catalog};
    search.plainLines = progress;
    SearchObserver observer(search);
    if (options.verbose) {
        report.PrintScope(options);
    }
    const catalog::SearchResult& result = searchRun.Search(options.roots, observer);
    printer.Clear();

    for (size_t i = 0; i < catalog.FoundFontCount(); ++i) {
        const catalog::FoundFont& font = catalog.FoundFontAt(i);
        report.AddFound(font.path, font.entry, font.folder);
        if (options.json) {
            // What a revision would make of the font: the engine makes the
            // revised font in memory and drops it.
            revise::DropSink nowhere;
            report.Tried(i, revise::Revise(catalog.MakeRevisionTarget(font), nowhere, {}));
        }
    }
    ReportPassedOver(catalog, result, console, report);
    return report.FinishSearch(platform::Process().InterruptRequested());
}

}  // namespace

ExitCode RunSearch(const ParsedArguments& args, Console& console) {
    UnattendedOptions options;
    options.json = args.Has("json");
    options.quiet = args.Has("quiet");
    options.roots = args.operands;
    if (const ExitCode problem = ReadSearchScope(args, CommandNamed(kCommand), options, console); problem != ExitCode::Success) {
        return problem;
    }
    const std::optional<std::string> host = args.Value("host");
    if (host && host->empty()) {
        return UsageError(CommandNamed(kCommand), console,
                          console.Text(ToolText::HostNeedsFolder));
    }
    if (host && !platform::Files().FolderDevice(*host)) {
        return UsageError(CommandNamed(kCommand), console,
                          "'" + PrintableText(*host) + "': " + ReadProblem(console, *host));
    }
    // A run that only searches: its catalogue is built before the roots are
    // looked at, and released when the search has been reported.
    run::RunOptions runOptions;
    runOptions.hostFolder = host.value_or("");
    runOptions.search.recordPassedOver = true;
    runOptions.search.scope = {options.excludePatterns, options.oneFileSystem};
    run::RevisionRun searchRun(runOptions);
    searchRun.LoadCatalogue();
    return SearchAndPrint(searchRun, options, args.Has("progress"), console);
}

}  // namespace kanafix::tool
