// The subcommands of kanafix-tool. Each takes the arguments after its own
// name and returns the process exit code.
#pragma once

#include <string>
#include <vector>

namespace kanafix::tool {

using Arguments = std::vector<std::string>;

int RunInspect(const Arguments& args);
int RunProbe(const Arguments& args);
int RunApply(const Arguments& args);
int RunSearch(const Arguments& args);
int RunRevise(const Arguments& args);
int RunBuild(const Arguments& args);

}  // namespace kanafix::tool
