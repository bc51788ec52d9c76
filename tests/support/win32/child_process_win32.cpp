/*
 * Runs child programs through the Win32 API in two ways: with pipes that the test reads and writes
 * a byte at a time while the child runs, or to the end with its output sent to two files. Both
 * ways build the path and the command line with the same helpers and pass the child inheritable
 * handles as its standard streams. The piped way keeps its handles in a State, which Start fills
 * and Finish or Kill empties; after that, reads give 0 and writes give false. Start stores new
 * handles over the old ones, so call it only on an empty State.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <climits>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace kanafix::testing {
namespace {

// Converts in two calls: the first, without a buffer, only measures. Empty text returns early
// because the system call fails for a length of 0, and the INT_MAX limit keeps the cast of the
// size from overflowing.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::wstring();
    }
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// One argument quoted so that the child's C runtime reads it back unchanged.
std::wstring Quoted(const std::wstring& arg) {
    // An empty argument has to go on and become "", or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return arg;
    }
    std::wstring quoted = L"\"";
    for (std::size_t i = 0;; ++i) {
        // Backslashes are literal to the C runtime unless a quote follows them, so each run is
        // counted before it is written.
        std::size_t backslashes = 0;
        while (i < arg.size() && arg[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == arg.size()) {
            // The closing quote comes next, so the run is doubled to keep it from being escaped:
            // `a b\` becomes `"a b\\"`.
            quoted.append(backslashes * 2, L'\\');
            break;
        }
        if (arg[i] == L'"') {
            // Doubled for the run itself, plus one to escape the quote: `a\"b` becomes `"a\\\"b"`.
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        quoted.push_back(arg[i]);
    }
    quoted.push_back(L'"');
    return quoted;
}

// The program's path for the system, with its own separators.
std::wstring ProgramPath(const std::string& program) {
    std::wstring path = Wide(program);
    for (wchar_t& c : path) {
        c = c == L'/' ? L'\\' : c;
    }
    return path;
}

std::wstring CommandLine(const std::string& program, const std::vector<std::string>& args) {
    std::wstring line = Quoted(ProgramPath(program));
    for (const std::string& arg : args) {
        line += L" " + Quoted(Wide(arg));
    }
    return line;
}

// The test's environment with `added` set, as a block for CreateProcessW.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& added) {
    // The layout is one NAME=value after another, each ended by a null, with one more null closing
    // the block.
    std::wstring block;
    wchar_t* strings = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring text = entry;
        bool replaced = false;
        for (const auto& pair : added) {
            // The '=' belongs to the prefix so that setting PATH does not drop PATHEXT as well.
            // Case is ignored because Windows ignores it in variable names.
            const std::wstring prefix = Wide(pair.first) + L"=";
            replaced = replaced || _wcsnicmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
        }
        if (!replaced) {
            block += text;
            block.push_back(L'\0');
        }
    }
    if (strings != nullptr) {
        ::FreeEnvironmentStringsW(strings);
    }
    for (const auto& [name, value] : added) {
        block += Wide(name) + L"=" + Wide(value);
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

// Resetting the handle makes a second call harmless. INVALID_HANDLE_VALUE, which a failed
// CreateFileW returns, is cleared without being closed.
void CloseIfOpen(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
    }
    handle = nullptr;
}

}  // namespace

struct ChildProcess::State {
    HANDLE process = nullptr;
    HANDLE in = nullptr;   // our end of the child's standard input
    HANDLE out = nullptr;  // our end of the child's standard output
};

ChildProcess::ChildProcess() : state_(std::make_unique<State>()) {}

// Blocks until the child has exited, since Finish waits without a limit.
ChildProcess::~ChildProcess() {
    Finish();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args) {
    // Both ends of each pipe start out inheritable, then ours lose the flag. Otherwise the child
    // would hold a copy of the writing end of its own input and never see that input end.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childIn = nullptr;
    HANDLE childOut = nullptr;
    if (!::CreatePipe(&childIn, &state_->in, &inheritable, 0)) {
        return false;
    }
    if (!::CreatePipe(&state_->out, &childOut, &inheritable, 0)) {
        CloseIfOpen(childIn);
        CloseIfOpen(state_->in);
        return false;
    }
    ::SetHandleInformation(state_->in, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(state_->out, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // Kept in a writable string because CreateProcessW may change the buffer it is given.
    std::wstring line = CommandLine(program, args);
    const std::wstring path = ProgramPath(program);
    const BOOL started = ::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                          &startup, &info);
    // The child has its own copies by now. With childOut still open here, ReadByte would wait
    // forever after the child exits instead of seeing the end.
    CloseIfOpen(childIn);
    CloseIfOpen(childOut);
    if (!started) {
        Finish();
        return false;
    }
    ::CloseHandle(info.hThread);
    state_->process = info.hProcess;
    return true;
}

// Waits for a byte. End of output, an error and a closed pipe all give 0, the same as a zero byte
// from the child.
char ChildProcess::ReadByte() {
    char byte = 0;
    DWORD got = 0;
    if (state_->out == nullptr || !::ReadFile(state_->out, &byte, 1, &got, nullptr) || got != 1) {
        return 0;
    }
    return byte;
}

bool ChildProcess::WriteByte(char byte) {
    DWORD written = 0;
    return state_->in != nullptr && ::WriteFile(state_->in, &byte, 1, &written, nullptr) && written == 1;
}

// The pipes are closed before the wait: a child reading its input then sees the end, and one
// blocked on a full output pipe is released. Waiting first could hang both sides.
void ChildProcess::Finish() {
    CloseIfOpen(state_->in);
    CloseIfOpen(state_->out);
    if (state_->process != nullptr) {
        ::WaitForSingleObject(state_->process, INFINITE);
        CloseIfOpen(state_->process);
    }
}

void ChildProcess::Kill() {
    if (state_->process != nullptr) {
        ::TerminateProcess(state_->process, 1);
    }
    Finish();
}

// Output goes to files, not pipes, so the child cannot block on a full pipe during the wait. When
// a file cannot be opened or the start fails, exitCode keeps its initial value and the files are
// still read.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& outPath, const std::string& errPath) {
    ProgramResult result;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // NUL gives the child an immediate end of input.
    HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                              OPEN_EXISTING, 0, nullptr);
    HANDLE out = ::CreateFileW(Wide(outPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE err = ::CreateFileW(Wide(errPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in;
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION info{};
        std::wstring line = CommandLine(program, args);
        std::wstring block = EnvironmentBlock(environment);
        const std::wstring path = ProgramPath(program);
        // The flag says that the block is UTF-16; without it the system would read the block as
        // ANSI text.
        if (::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                             block.data(), nullptr, &startup, &info)) {
            ::CloseHandle(info.hThread);
            ::WaitForSingleObject(info.hProcess, INFINITE);
            DWORD code = 0;
            if (::GetExitCodeProcess(info.hProcess, &code)) {
                // Codes above INT_MAX turn negative: 0xC0000005 becomes -1073741819.
                result.exitCode = static_cast<int>(code);
            }
            ::CloseHandle(info.hProcess);
        }
    }
    CloseIfOpen(in);
    CloseIfOpen(out);
    CloseIfOpen(err);
    const std::vector<uint8_t> outBytes = ReadFileBytes(outPath);
    const std::vector<uint8_t> errBytes = ReadFileBytes(errPath);
    result.out.assign(outBytes.begin(), outBytes.end());
    result.err.assign(errBytes.begin(), errBytes.end());
    return result;
}

long CurrentProcessId() {
    return static_cast<long>(::GetCurrentProcessId());
}

}  // namespace kanafix::testing
