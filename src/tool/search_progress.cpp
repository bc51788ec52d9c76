#include "tool/search_progress.h"

#include <ostream>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "tool/text_format.h"

namespace kanafix::tool {

int ReportSearchProgress(const char* text, void* context) {
    auto* search = static_cast<SearchProgress*>(context);
    // The search reports "<folder>を検索しています。" for every third folder
    // walked, and "<root>ドライブを検索しました。" for each drive as it
    // lists them; the tool shows the folder or the root, never calling a
    // folder a drive.
    static constexpr std::string_view kWalking = "を検索しています。";
    static constexpr std::string_view kDrive = "ドライブを検索しました。";
    const std::string_view report(text != nullptr ? text : "");
    const size_t suffix = report.ends_with(kWalking) ? kWalking.size()
                          : report.ends_with(kDrive) ? kDrive.size()
                                                     : 0;
    if (suffix != 0) {
        const std::string folder = PrintableText(std::string(report.substr(0, report.size() - suffix)));
        const size_t folders = catalog::CompletedFolderCount() - search->foldersAtStart;
        const size_t fonts = search->catalogue.FoundFontCount();
        if (search->console.errorIsTerminal) {
            search->printer.Search(folder, folders, fonts);
        } else if (search->plainLines) {
            search->console.err << search->console.Text("searching: ", "検索中: ") << folder << "\n";
        }
    }
    return platform::Process().InterruptRequested() ? 1 : 0;
}

}  // namespace kanafix::tool
