#include "tool/report/search_progress.h"

#include <ostream>
#include <string>

#include "platform/platform.h"
#include "tool/text_format.h"

namespace kanafix::tool {

int ReportSearchProgress(const catalog::SearchEvent& event, void* context) {
    auto* search = static_cast<SearchProgress*>(context);
    // The search reports every third folder it walks and each drive as it
    // lists them; the tool shows the folder or the root, never calling a
    // folder a drive.
    const std::string folder = PrintableText(std::string(event.folder));
    const size_t folders = catalog::CompletedFolderCount() - search->foldersAtStart;
    const size_t fonts = search->catalogue.FoundFontCount();
    if (search->console.errorIsTerminal) {
        search->printer.Search(folder, folders, fonts);
    } else if (search->plainLines) {
        search->console.err << search->console.Text(ToolText::SearchingFolder) << folder << "\n";
    }
    return platform::Process().InterruptRequested() ? 1 : 0;
}

}  // namespace kanafix::tool
