/*
 * Turns an empty catalogue into error lines by testing causes from the outermost inwards, so that
 * the first one that holds is reported: no folder path, no folder behind the path, a failed read,
 * and last a folder without a usable revision file. Nothing here checks that the catalogue is
 * empty; the caller must have found that out.
 */
#include "tool/commands/empty_catalogue.h"

#include <string>

#include "platform/platform.h"
#include "tool/commands/commands.h"
#include "tool/report/file_problem.h"
#include "tool/report/passed_over.h"
#include "tool/text_format.h"

namespace kanafix::tool {

void ReportEmptyCatalogue(const catalog::RevisionCatalog& catalogue, const char* command, Console& console) {
    const std::string& folder = catalogue.HostFolder();
    if (folder.empty()) {
        PrintError(console, command, console.Text(ToolText::ProgramFolderUnknown));
    } else if (!platform::Files().FolderDevice(folder)) {
        PrintError(console, command, "'" + PrintableText(folder) + "': " + ReadProblem(console, folder));
    } else if (catalogue.HostReport().readFailure.Failed()) {
        PrintError(console, command,
                   Format(console.Text(ToolText::HostFolderUnreadable), PrintableText(folder).c_str(),
                          FailureReason(console, catalogue.HostReport().readFailure).c_str()));
    } else {
        // Files that are named as revision files but were refused, with why.
        for (const catalog::RevisionCatalog::RefusedRevisionFile& file : catalogue.HostReport().refused) {
            PrintError(console, command,
                       Format(console.Text(ToolText::RevisionFileUnreadable), PrintableText(file.path).c_str(),
                              RevisionFileRefusal(console, file).c_str()));
        }
        // Printed after the refused files too: with two refusals the user sees three lines, the
        // last saying which prefix and folder were searched.
        PrintError(console, command,
                   Format(console.Text(ToolText::NoRevisionFile), catalog::kFilePrefix, PrintableText(folder).c_str()));
    }
}

}  // namespace kanafix::tool
