/*
 * Explains on the error output why a catalogue has no revision files to offer. It tells apart an
 * unknown program folder, a folder that cannot be found and a folder without usable files. It only
 * reports, so ending the command is left to the caller.
 */
#include "tool/empty_catalogue.h"

#include <string>

#include "platform/platform.h"
#include "tool/commands.h"
#include "tool/file_problem.h"
#include "tool/passed_over.h"
#include "tool/text_format.h"

namespace kanafix::tool {

void ReportEmptyCatalogue(const catalog::RevisionCatalog& catalogue, const char* command, Console& console) {
    const std::string& folder = catalogue.HostFolder();
    if (folder.empty()) {
        PrintError(console, command,
                   console.Text("the folder of this program is unknown; name the revision files' "
                                "folder with --host",
                                "このプログラムのフォルダが分かりません。改訂ファイルのフォルダを "
                                "--host で指定してください"));
    } else if (!platform::Files().FolderDevice(folder)) {
        // ReadProblem looks at the path again to name the reason.
        PrintError(console, command, "'" + PrintableText(folder) + "': " + ReadProblem(console, folder));
    } else {
        // Files that are named as revision files but were refused, with why.
        for (const catalog::RevisionCatalog::RefusedRevisionFile& file : catalogue.refusedRevisionFiles) {
            // Each refused file gets its own line first; the closing message below follows even
            // then.
            PrintError(console, command,
                       Format(console.Text("cannot read the revision file '%s': %s",
                                           "改訂ファイル '%s' を読み込めません: %s"),
                              PrintableText(file.path).c_str(), RevisionFileRefusal(console, file).c_str()));
        }
        // The Japanese text names the folder first, so it numbers its arguments; both languages
        // can then share one argument order.
        PrintError(console, command,
                   Format(console.Text("no revision file (named %s...) in '%s'",
                                       "'%2$s' に改訂ファイル (%1$s で始まる名前) がありません"),
                          catalog::kFilePrefix, PrintableText(folder).c_str()));
    }
}

}  // namespace kanafix::tool
