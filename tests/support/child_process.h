// Other programs started by tests as their own processes: a child that
// talks through pipes on its standard input and output, and a program run
// to its end with its outputs captured. One form per system.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kanafix::testing {

// A program running beside the test, its standard input and output
// connected to the test through pipes (standard error is the test's own).
// Ended and waited for when destroyed.
class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `program` (UTF-8 path) with `args`; false when it cannot start.
    bool Start(const std::string& program, const std::vector<std::string>& args = {});
    // The next byte the child writes; 0 when its output ended instead.
    char ReadByte();
    bool WriteByte(char byte);
    // Closes the child's input, so it may end, and waits for it.
    void Finish();
    // Ends the child at once, without letting it clean up anything.
    void Kill();

private:
    struct State;
    std::unique_ptr<State> state_;
};

struct ProgramResult {
    int exitCode = -1;  // -1 when it could not start or did not end normally
    std::string out;
    std::string err;
};

// Runs `program args...` to its end, with an empty standard input and the
// given environment variables added; its outputs pass through the files
// `outPath` and `errPath`.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& outPath, const std::string& errPath);

// This process's id (to make names no parallel test run shares).
long CurrentProcessId();

}  // namespace kanafix::testing
