// kanafix-tool: the command-line companion for font vendors, administrators
// and tests.
#include "tool/commands.h"

int main(int argc, char** argv) {
    return kanafix::tool::RunTool(kanafix::tool::Arguments(argv + 1, argv + argc),
                                  kanafix::tool::StandardConsole());
}
