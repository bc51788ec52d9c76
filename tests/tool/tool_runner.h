// Runs the built kanafix-tool as its own process, as a user would, and
// captures its exit code and both outputs.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <sstream>

#include "support/temp_dir.h"
#include "tool/console.h"

namespace kanafix::testing {

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `text` as one word for the shell.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

inline std::string FileText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Runs `kanafix-tool args...` with standard input from /dev/null, in the C
// locale unless the given environment variables choose another, and with
// those variables set; the outputs pass through files in `scratch`.
inline ToolResult RunTool(const TempDir& scratch, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    std::string command = "LC_ALL= LC_MESSAGES= LANG=C ";
    for (const auto& [name, value] : environment) {
        command += name + "=" + ShellQuoted(value) + " ";
    }
    command += ShellQuoted(KANAFIX_TOOL_PATH);
    for (const std::string& arg : args) {
        command += " " + ShellQuoted(arg);
    }
    const std::string out = scratch.Join("tool.out");
    const std::string err = scratch.Join("tool.err");
    command += " <" + ShellQuoted("/dev/null") + " >" + ShellQuoted(out) + " 2>" + ShellQuoted(err);
    const int status = std::system(command.c_str());
    ToolResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = FileText(out);
    result.err = FileText(err);
    return result;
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

}  // namespace kanafix::testing
