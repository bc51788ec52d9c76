// Stand-ins for subcommands whose implementation has not landed yet. Each
// real command file defines the same function and replaces its stand-in at
// link time. This file goes away once every command exists.
#include <cstdio>

#include "tool/commands.h"

namespace kanafix::tool {
namespace {

int NotAvailable(const char* name) {
    std::fprintf(stderr, "kanafix-tool: '%s' is not available in this build\n", name);
    return 2;
}

}  // namespace

__attribute__((weak)) int RunInspect(const Arguments&) { return NotAvailable("inspect"); }
__attribute__((weak)) int RunProbe(const Arguments&) { return NotAvailable("probe"); }
__attribute__((weak)) int RunApply(const Arguments&) { return NotAvailable("apply"); }
__attribute__((weak)) int RunSearch(const Arguments&) { return NotAvailable("search"); }
__attribute__((weak)) int RunRevise(const Arguments&) { return NotAvailable("revise"); }
__attribute__((weak)) int RunBuild(const Arguments&) { return NotAvailable("build"); }

}  // namespace kanafix::tool
