// Runs the built kanafix-tool as a process with its standard output and
// error opened on given files (a device such as /dev/full included) and,
// when asked, a signal already sent to it. Linux only.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tool/tool_runner.h"

namespace kanafix::testing {

// Runs `kanafix-tool args...` in the C locale with an empty standard input,
// standard output written to `outPath` and standard error to `errPath`
// (neither is read back), the machine's state kept in `stateFolder`. When
// `pendingSignal` is not 0, that signal is blocked and pending when the
// program starts: it arrives the moment the tool starts catching it.
// Returns the exit code; -1 when the program did not end normally.
inline int RunToolProcess(const std::vector<std::string>& args, const std::string& outPath,
                          const std::string& errPath, const std::string& stateFolder, int pendingSignal = 0) {
    const pid_t child = ::fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
            ::_exit(127);
        }
        ::setenv("LC_ALL", "", 1);
        ::setenv("LC_MESSAGES", "", 1);
        ::setenv("LANG", "C", 1);
        ::setenv("KANAFIX_STATE_FOLDER", stateFolder.c_str(), 1);
        if (pendingSignal != 0) {
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, pendingSignal);
            ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
            ::signal(pendingSignal, SIG_DFL);
            ::raise(pendingSignal);
        }
        std::vector<std::string> words{ToolPath()};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kanafix::testing
