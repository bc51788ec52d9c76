// The subcommands of kanafix-tool: what each is called, what it does, its
// options (for the parser and the help), an example, and the function that
// runs it with the parsed arguments and returns the exit code.
#pragma once

#include <string>
#include <vector>

#include "tool/arguments.h"
#include "tool/console.h"

namespace kanafix::tool {

// Wrong arguments, in every command (the usage code of sysexits).
constexpr int kExitUsage = 64;

struct CommandSpec {
    const char* name;
    const char* operands;  // as in the usage line: "FONT", "[ROOT]..."
    ToolText summary;  // its first sentence is the command's line in the overview
    std::vector<OptionSpec> options;  // --help is added to every command
    const char* example;              // one or more command lines
    int (*run)(const ParsedArguments& args, Console& console);
};

const std::vector<CommandSpec>& Commands();

// Runs the tool on its arguments (without the program name): the whole
// command line as main() sees it.
int RunTool(const Arguments& args, Console& console);

// Prints "kanafix-tool: COMMAND: problem" and where the help is; returns 64.
int UsageError(const CommandSpec& command, Console& console, const std::string& problem);
// Prints "kanafix-tool: COMMAND: message" to standard error.
void PrintError(Console& console, const char* command, const std::string& message);
// The same line for a notice that is no result of the command: it never
// becomes the JSON report's message.
void PrintNotice(Console& console, const char* command, const std::string& message);
// The spec of a command by name (every command has one).
const CommandSpec& CommandNamed(const char* name);

int RunInspect(const ParsedArguments& args, Console& console);
int RunProbe(const ParsedArguments& args, Console& console);
int RunApply(const ParsedArguments& args, Console& console);
int RunSearch(const ParsedArguments& args, Console& console);
int RunRevise(const ParsedArguments& args, Console& console);
int RunBuild(const ParsedArguments& args, Console& console);
int RunRestore(const ParsedArguments& args, Console& console);
#ifndef _WIN32
int RunSeal(const ParsedArguments& args, Console& console);  // only the Linux build signs
#endif
int RunVerify(const ParsedArguments& args, Console& console);

}  // namespace kanafix::tool
