// kanafix-tool: the command-line companion for font vendors, administrators
// and tests.
#include <ostream>

#include "tool/commands/commands.h"
#include "tool/exit_codes.h"

#ifdef _WIN32
#include "platform/console.h"

// Windows hands the arguments over as UTF-16; inside they are UTF-8.
int wmain(int argc, wchar_t** argv) {
    const kanafix::tool::ExitCode code = kanafix::tool::RunTool(kanafix::platform::ArgumentsFromWide(argc, argv),
                                                             kanafix::tool::StandardConsole());
    return kanafix::tool::ExitValue(kanafix::tool::CheckedExitCode(kanafix::tool::StandardConsole(), code));
}
#else
int main(int argc, char** argv) {
    const kanafix::tool::ExitCode code = kanafix::tool::RunTool(kanafix::tool::Arguments(argv + 1, argv + argc),
                                                             kanafix::tool::StandardConsole());
    return kanafix::tool::ExitValue(kanafix::tool::CheckedExitCode(kanafix::tool::StandardConsole(), code));
}
#endif
