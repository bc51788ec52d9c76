/*
 * Runs other programs for the tests in two ways. ChildProcess keeps a child alive behind two pipes
 * and trades single bytes with it: Start comes first, and Finish, which the destructor also calls,
 * closes the pipes and reaps the child. RunProgram instead waits for the program to end, with its
 * output sent to files that are read back afterwards.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "support/child_process.h"
#include "support/temp_dir.h"

extern char** environ;

namespace kanafix::testing {
namespace {

// Resetting to -1 makes a second call do nothing, so it cannot close an unrelated file that has
// since received the same number.
void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The pointers borrow from program and args, which must outlive the result.
std::vector<char*> ArgumentVector(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

struct ChildProcess::State {
    pid_t pid = -1;
    int in = -1;
    int out = -1;
};

ChildProcess::ChildProcess() : state_(std::make_unique<State>()) {
    ::signal(SIGPIPE, SIG_IGN);  // a child that died must fail the test, not end it
}

ChildProcess::~ChildProcess() {
    Finish();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args) {
    int toChild[2];
    int fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) {
        return false;
    }
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return false;
    }
    std::vector<char*> argv = ArgumentVector(program, args);
    state_->pid = ::fork();
    // The pipe ends are close-on-exec but their dup2 copies are not, so the new program keeps only
    // stdin and stdout. A failed exec shows up as exit code 127, not as a false return from Start.
    if (state_->pid == 0) {
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    state_->in = toChild[1];
    state_->out = fromChild[0];
    if (state_->pid < 0) {
        Finish();
        return false;
    }
    return true;
}

// Returns 0 at end of input or on an error, the same value as a zero byte from the child.
char ChildProcess::ReadByte() {
    char byte = 0;
    while (state_->out >= 0) {
        const ssize_t got = ::read(state_->out, &byte, 1);
        if (got == 1) {
            return byte;
        }
        if (got == 0 || errno != EINTR) {
            break;
        }
    }
    return 0;
}

bool ChildProcess::WriteByte(char byte) {
    return state_->in >= 0 && ::write(state_->in, &byte, 1) == 1;
}

void ChildProcess::Finish() {
    // Closing comes before waiting: a child blocked on its stdin sees the end of input and can
    // exit, where the other order could wait forever.
    CloseFd(state_->in);
    CloseFd(state_->out);
    if (state_->pid > 0) {
        int status = 0;
        ::waitpid(state_->pid, &status, 0);
        state_->pid = -1;
    }
}

void ChildProcess::Kill() {
    if (state_->pid > 0) {
        ::kill(state_->pid, SIGKILL);
    }
    Finish();
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& outPath, const std::string& errPath) {
    ProgramResult result;
    std::vector<char*> argv = ArgumentVector(program, args);
    // The environment is made before the fork: the child only calls what
    // is safe there.
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& added : environment) {
            // The "=" keeps an override of PATH from also dropping a variable such as PATHEXT.
            replaced = replaced || text.starts_with(added.first + "=");
        }
        if (!replaced) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : environment) {
        entries.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    // envp points into these strings, so entries must not change from here on.
    for (std::string& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(err, STDERR_FILENO) < 0) {
            ::_exit(127);
        }
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0) {
        return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal has no exit code and is reported as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::vector<uint8_t> out = ReadFileBytes(outPath);
    const std::vector<uint8_t> err = ReadFileBytes(errPath);
    result.out.assign(out.begin(), out.end());
    result.err.assign(err.begin(), err.end());
    return result;
}

long CurrentProcessId() {
    return static_cast<long>(::getpid());
}

}  // namespace kanafix::testing
