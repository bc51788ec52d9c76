// kanafix-tool search [--host DIR] [--progress] [ROOT...]
//
// Builds the catalogue and runs the wizard's search, then prints each found
// font's path on its own line, in the order found. With ROOT... the given
// folders are searched as fixed drives instead of the machine's drives.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "catalog/revision_catalog.h"
#include "platform/platform.h"
#include "tool/commands.h"
#include "tool/roots_as_drives.h"

namespace kanafix::tool {
namespace {

constexpr char kUsage[] = "usage: kanafix-tool search [--host DIR] [--progress] [ROOT...]\n";

struct SearchOptions {
    std::optional<std::string> host;
    bool progress = false;
    std::vector<std::string> roots;
};

// False (after a message) for an unknown option or a missing value.
bool ParseOptions(const Arguments& args, SearchOptions& options) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            options.roots.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--progress") {
            options.progress = true;
        } else if (arg == "--host") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                std::fprintf(stderr, "kanafix-tool: search: --host needs a folder\n%s", kUsage);
                return false;
            }
            options.host = args[++i];
        } else {
            std::fprintf(stderr, "kanafix-tool: search: unknown option '%s'\n%s", arg.c_str(), kUsage);
            return false;
        }
    }
    return true;
}

int PrintProgress(const char* text, void*) {
    std::fprintf(stderr, "%s\n", text);
    return 0;
}

int NoProgress(const char*, void*) {
    return 0;
}

int SearchAndPrint(catalog::RevisionCatalog& catalog, const SearchOptions& options) {
    if (catalog.EntryCount() == 0) {
        const std::string& folder = catalog.HostFolder();
        if (folder.empty()) {
            std::fprintf(stderr, "kanafix-tool: search: the folder of this program is unknown; "
                                 "name the revision files' folder with --host\n");
        } else {
            std::fprintf(stderr, "kanafix-tool: search: no revision file in '%s'\n", folder.c_str());
        }
        return 1;
    }
    for (const std::string& root : options.roots) {
        if (!platform::Sys().FolderDevice(root)) {
            std::fprintf(stderr, "kanafix-tool: search: '%s' is not a folder that can be read\n",
                         root.c_str());
            return 2;
        }
    }

    const catalog::SearchCallback callback = options.progress ? PrintProgress : NoProgress;
    if (options.roots.empty()) {
        catalog.SearchInstalledFonts(callback, nullptr);
    } else {
        RootsAsDrives roots(platform::Sys(), options.roots);
        platform::ScopedPlatform scoped(roots);
        catalog.SearchInstalledFonts(callback, nullptr);
    }

    for (size_t i = 0; i < catalog.FoundFontCount(); ++i) {
        std::printf("%s\n", catalog.FoundFontAt(i).path);
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

int RunSearch(const Arguments& args) {
    SearchOptions options;
    if (!ParseOptions(args, options)) {
        return 2;
    }
    catalog::RevisionCatalog& catalog = options.host
                                            ? catalog::RevisionCatalog::InstanceForHost(*options.host)
                                            : catalog::RevisionCatalog::Instance();
    const int result = SearchAndPrint(catalog, options);
    catalog::RevisionCatalog::Release();
    return result;
}

}  // namespace kanafix::tool
