// kanafix-tool: the command-line companion for font vendors, administrators
// and tests.
#include <cstdio>
#include <cstring>
#include <string>

#include "tool/commands.h"

namespace {

struct Command {
    const char* name;
    int (*run)(const kanafix::tool::Arguments&);
    const char* usage;
};

const Command kCommands[] = {
    {"inspect", kanafix::tool::RunInspect, "inspect FONT [--json]"},
    {"probe", kanafix::tool::RunProbe, "probe REVISION"},
    {"apply", kanafix::tool::RunApply, "apply FONT REVISION -o OUT [--progress]"},
    {"search", kanafix::tool::RunSearch, "search [--host DIR] [--progress] [ROOT...]"},
    {"revise", kanafix::tool::RunRevise, "revise [--host DIR] [--dry-run] [--yes] [ROOT...]"},
    {"build", kanafix::tool::RunBuild,
     "build OLD NEW -o REVISION [--name TEXT] [--limit X.Y|0xHEX]"},
};

int Usage() {
    std::fprintf(stderr, "usage:\n");
    for (const Command& command : kCommands) {
        std::fprintf(stderr, "  kanafix-tool %s\n", command.usage);
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) == 0) {
            return command.run(kanafix::tool::Arguments(argv + 2, argv + argc));
        }
    }
    std::fprintf(stderr, "kanafix-tool: unknown command '%s'\n", argv[1]);
    return Usage();
}
