// Runs the built kanafix-tool as its own process, as a user would, and
// captures its exit code and both outputs.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "tool/console.h"
#include "tool/exit_codes.h"
#include "tool/json_check.h"

#ifdef _WIN32
#include "platform/win32/win32_io.h"
#endif

namespace kanafix::tool {

// A command's code compares with the number a script sees, and prints as it.
inline bool operator==(ExitCode code, int value) {
    return ExitValue(code) == value;
}
inline void PrintTo(ExitCode code, std::ostream* out) {
    *out << ExitValue(code);
}

}  // namespace kanafix::tool

namespace kanafix::testing {

using ToolResult = ProgramResult;

inline std::string FileText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The built program (on Windows as the test sees it through its drives).
inline std::string ToolPath() {
    return KANAFIX_TOOL_PATH;
}

// Runs `kanafix-tool args...` with an empty standard input, in the C locale
// unless the given environment variables choose another, and with those
// variables set; the outputs pass through files in `scratch`. The machine's
// state (the release applied) is kept in `scratch` too, unless the
// variables name another folder: no test records anything on the machine. On Windows
// the tool is asked for UTF-8 (--utf8) instead of the system's code page.
inline ToolResult RunTool(const TempDir& scratch, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    std::vector<std::pair<std::string, std::string>> variables;
    for (const auto& locale : std::vector<std::pair<std::string, std::string>>{
             {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "C"}, {"KANAFIX_STATE_FOLDER", scratch.Join("machine-state")}}) {
        bool given = false;
        for (const auto& variable : environment) {
            given = given || variable.first == locale.first;
        }
        if (!given) {
            variables.push_back(locale);
        }
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
#ifdef _WIN32
    // The texts compared are UTF-8; files get the code page otherwise.
    std::vector<std::string> utf8Args{"--utf8"};
    utf8Args.insert(utf8Args.end(), args.begin(), args.end());
    return RunProgram(ToolPath(), utf8Args, variables, scratch.Join("tool.out"), scratch.Join("tool.err"));
#else
    return RunProgram(ToolPath(), args, variables, scratch.Join("tool.out"), scratch.Join("tool.err"));
#endif
}

// Environment variables that send the tool's temporary files to `folder`
// (TMPDIR on Linux, TMP and TEMP on Windows).
inline std::vector<std::pair<std::string, std::string>> TemporaryFolderVariables(const std::string& folder) {
    return {{"TMPDIR", folder}, {"TMP", folder}, {"TEMP", folder}};
}

// True when `json` is a JSON document for which the Python expression
// `expression` over it (`d`) holds. Where no Python runs (Windows programs
// under wine) the document is only checked to be well-formed JSON; the
// fields come from code the Linux run checks.
inline bool JsonHolds(const TempDir& scratch, const std::string& json, const std::string& expression) {
#ifdef _WIN32
    (void)scratch;
    (void)expression;
    return JsonWellFormed(json);
#else
    const std::string file = scratch.Write("checked.json", json);
    const ProgramResult result = RunProgram(
        "/usr/bin/python3",
        {"-c", "import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if (" + expression + ") else 3)", file},
        {}, scratch.Join("python.out"), scratch.Join("python.err"));
    return result.exitCode == 0;
#endif
}

// A console of strings for running the tool's commands in-process.
struct CapturedConsole {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    tool::Console console{in, out, err, false, false, tool::Language::English, {}};
};

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What the system says of a file that is not there, as the tool shows it.
inline std::string MissingFileText() {
#ifdef _WIN32
    return platform::win32::SystemReason(ERROR_FILE_NOT_FOUND);
#else
    return "No such file or directory";
#endif
}

}  // namespace kanafix::testing
