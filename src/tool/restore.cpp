// kanafix-tool restore [-y] [-q] DIR
//
// Puts back the fonts that `revise --backup DIR` kept: every copy found
// below DIR replaces the installed font at the path it was kept for, with
// its bytes, mode, owner and times, in one atomic step. Only files with the
// backup suffix whose names carry the revision prefix are taken, and only
// an existing regular file is replaced: a restore never creates fonts where
// there were none.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "catalog/revision_catalog.h"
#include "platform/platform.h"
#include "tool/backup_paths.h"
#include "tool/commands.h"
#include "tool/file_problem.h"
#include "tool/restart_advice.h"
#include "tool/text_format.h"
#include "tool/unattended_run.h"

namespace kanafix::tool {
namespace {

constexpr char kCommand[] = "restore";

struct KeptCopy {
    std::string copy;       // below the backup folder
    std::string installed;  // where it goes back
};

// Every kept copy below `folder`; `relative` is the path from the backup
// folder. Links are not followed.
void FindCopies(const std::string& folder, const std::string& relative, std::vector<KeptCopy>& copies) {
    std::unique_ptr<platform::FolderListing> listing = platform::Sys().ListFolder(folder);
    if (!listing) {
        return;
    }
    std::vector<platform::FolderEntry> entries;
    platform::FolderEntry entry;
    while (listing->Next(entry)) {
        if (entry.name != "." && entry.name != "..") {
            entries.push_back(entry);
        }
    }
    listing.reset();
    for (const platform::FolderEntry& item : entries) {
        const std::string path = platform::JoinPath(folder, item.name);
        const std::string itemRelative = relative.empty() ? item.name : platform::JoinPath(relative, item.name);
        if (item.type == platform::EntryType::Folder) {
            FindCopies(path, itemRelative, copies);
        } else if (item.type == platform::EntryType::File &&
                   catalog::HasFilePrefix(item.name.data(), item.name.size())) {
            const std::string installed = InstalledPathFor(itemRelative);
            if (!installed.empty()) {
                copies.push_back({path, installed});
            }
        }
    }
}

bool Confirm(size_t count, Console& console) {
    console.err << Format(console.Text("Put back these %zu font(s)? [y/N] ",
                                       "これらの %zu 個のフォントを元に戻しますか？ [y/N] "),
                          count);
    console.err.flush();
    std::string answer;
    return std::getline(console.in, answer) && (answer == "y" || answer == "Y" || answer == "yes");
}

}  // namespace

int RunRestore(const ParsedArguments& args, Console& console) {
    const CommandSpec& command = CommandNamed(kCommand);
    if (args.operands.size() != 1) {
        return UsageError(command, console,
                          console.Text("give the backup folder", "バックアップのフォルダを指定してください"));
    }
    const std::string& folder = args.operands[0];
    if (!platform::Sys().FolderDevice(folder)) {
        return UsageError(command, console, "'" + PrintableText(folder) + "': " + ReadProblem(console, folder));
    }
    std::vector<KeptCopy> copies;
    FindCopies(folder, "", copies);
    if (copies.empty()) {
        PrintError(console, kCommand,
                   Format(console.Text("no kept font in '%s'", "'%s' に保存されたフォントがありません"),
                          PrintableText(folder).c_str()));
        return kExitNoFontsFound;
    }
    const bool quiet = args.Has("quiet");
    for (const KeptCopy& copy : copies) {
        console.out << PrintableText(copy.installed) << "\n";
    }
    console.out.flush();
    if (!args.Has("yes")) {
        if (!console.inputIsTerminal) {
            console.err << console.Text("Not on a terminal and --yes not given: nothing was changed.\n",
                                        "端末ではなく --yes もないため、何も変更していません。\n");
            return kExitNotConfirmed;
        }
        if (!Confirm(copies.size(), console)) {
            console.err << console.Text("Nothing was changed.\n", "何も変更していません。\n");
            return kExitNotConfirmed;
        }
    }

    size_t restored = 0;
    for (const KeptCopy& copy : copies) {
        int error = 0;
        if (platform::Sys().CopyFileExactly(copy.copy, copy.installed, false, error) == platform::FileStatus::Ok) {
            ++restored;
            if (!quiet) {
                console.err << console.Text("restored: ", "元に戻しました: ") << PrintableText(copy.installed)
                            << "\n";
            }
        } else {
            PrintError(console, kCommand,
                       Format(console.Text("cannot put back '%s': %s; it was left as it was",
                                           "'%s' を元に戻せません: %s。変更していません"),
                              PrintableText(copy.installed).c_str(),
                              error != 0 ? ErrorText(console, error).c_str()
                                         : console.Text("failed", "失敗しました")));
        }
    }
    const size_t failed = copies.size() - restored;
    console.err << Format(console.Text("Result: %zu restored, %zu failed.\n", "結果: 復元 %zu、失敗 %zu\n"),
                          restored, failed);
    if (restored > 0 && !quiet) {
        console.err << RestartAdvice(console, true);
    }
    console.err.flush();
    return failed == 0 ? 0 : 2;
}

}  // namespace kanafix::tool
