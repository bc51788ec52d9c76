// kanafix-tool revise [--host DIR] [--dry-run] [--yes] [ROOT...]
#include <cstdio>
#include <iostream>

#include "platform/platform.h"
#include "tool/commands.h"
#include "tool/unattended_run.h"

namespace kanafix::tool {

int RunRevise(const Arguments& args) {
    UnattendedOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--host") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "kanafix-tool revise: --host needs a folder\n");
                return kExitUsage;
            }
            options.hostFolder = args[++i];
        } else if (arg == "--dry-run") {
            options.dryRun = true;
        } else if (arg == "--yes") {
            options.assumeYes = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "kanafix-tool revise: unknown option '%s'\n", arg.c_str());
            return kExitUsage;
        } else {
            options.roots.push_back(arg);
        }
    }
    Console console{std::cin, std::cout, std::cerr, platform::Sys().IsTerminal(0),
                    platform::Sys().IsTerminal(2)};
    return RunUnattended(options, console);
}

}  // namespace kanafix::tool
