// The subcommands of kanafix-tool: what each is called, what it does, its
// options (for the parser and the help), an example, and the function that
// runs it with the parsed arguments and returns the exit code.
#pragma once

#include <string>
#include <vector>

#include "tool/arguments.h"
#include "tool/console.h"
#include "tool/exit_codes.h"

namespace kanafix::tool {

struct CommandSpec {
    const char* name;
    const char* operands;  // as in the usage line: "FONT", "[ROOT]..."
    ToolText summary;  // its first sentence is the command's line in the overview
    std::vector<OptionSpec> options;  // --help is added to every command
    const char* example;              // one or more command lines
    ExitCode (*run)(const ParsedArguments& args, Console& console);
};

const std::vector<CommandSpec>& Commands();

// Runs the tool on its arguments (without the program name): the whole
// command line as main() sees it.
ExitCode RunTool(const Arguments& args, Console& console);

// Prints "kanafix-tool: COMMAND: problem" and where the help is; returns 64.
ExitCode UsageError(const CommandSpec& command, Console& console, const std::string& problem);
// Prints "kanafix-tool: COMMAND: message" to standard error.
void PrintError(Console& console, const char* command, const std::string& message);
// The same line for a notice that is no result of the command: it never
// becomes the JSON report's message.
void PrintNotice(Console& console, const char* command, const std::string& message);
// The spec of a command by name (every command has one).
const CommandSpec& CommandNamed(const char* name);

ExitCode RunInspect(const ParsedArguments& args, Console& console);
ExitCode RunProbe(const ParsedArguments& args, Console& console);
ExitCode RunApply(const ParsedArguments& args, Console& console);
ExitCode RunSearch(const ParsedArguments& args, Console& console);
ExitCode RunRevise(const ParsedArguments& args, Console& console);
ExitCode RunBuild(const ParsedArguments& args, Console& console);
ExitCode RunRestore(const ParsedArguments& args, Console& console);
#ifndef _WIN32
ExitCode RunSeal(const ParsedArguments& args, Console& console);  // only the Linux build signs
#endif
ExitCode RunVerify(const ParsedArguments& args, Console& console);

}  // namespace kanafix::tool
