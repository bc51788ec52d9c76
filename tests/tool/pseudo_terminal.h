// Runs the built kanafix-tool on a pseudo-terminal of a given size, as a
// user at a terminal would, and captures what it drew there (standard
// output and standard error both go to the terminal).
#pragma once

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kanafix::testing {

struct TerminalResult {
    int exitCode = -1;
    std::string screen;  // every byte written to the terminal
};

// A question the tool asks on the terminal: once `prompt` is on the screen,
// `before` runs (the tool waits for the answer meanwhile) and `reply` is typed,
// or, when `signal` is not 0, that signal is sent to the tool instead.
struct TerminalAnswer {
    std::string prompt;
    std::function<void()> before;
    std::string reply;
    int signal = 0;
};

inline TerminalResult RunToolOnTerminal(const std::vector<std::string>& args, unsigned short columns,
                                        const std::vector<std::pair<std::string, std::string>>& environment = {},
                                        const TerminalAnswer* answer = nullptr) {
    TerminalResult result;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        return result;
    }
    if (child == 0) {
        ::setenv("LC_ALL", "", 1);
        ::setenv("LC_MESSAGES", "", 1);
        ::setenv("LANG", "C", 1);
        for (const auto& [name, value] : environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        std::string program = KANAFIX_TOOL_PATH;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (std::string& arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    char buffer[4096];
    bool answered = answer == nullptr;
    for (;;) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) {
            result.screen.append(buffer, static_cast<size_t>(got));
            if (!answered && result.screen.find(answer->prompt) != std::string::npos) {
                answered = true;
                if (answer->before) {
                    answer->before();
                }
                if (answer->signal != 0) {
                    ::kill(child, answer->signal);
                    continue;
                }
                const std::string typed = answer->reply + "\n";
                if (::write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
                    break;
                }
            }
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the child has closed the terminal
        }
    }
    ::close(master);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The columns each piece of text between line breaks, carriage returns and
// escape sequences takes on the terminal: ASCII one column, a character of
// three UTF-8 bytes from U+3000 on (kana, kanji, fullwidth forms) two.
inline std::vector<std::pair<std::string, int>> DrawnPieces(const std::string& screen) {
    std::vector<std::pair<std::string, int>> pieces;
    std::string piece;
    int width = 0;
    auto flush = [&] {
        if (!piece.empty()) {
            pieces.emplace_back(piece, width);
        }
        piece.clear();
        width = 0;
    };
    for (size_t i = 0; i < screen.size();) {
        const auto byte = static_cast<unsigned char>(screen[i]);
        if (byte == '\x1b' && i + 1 < screen.size() && screen[i + 1] == '[') {
            size_t end = i + 2;
            while (end < screen.size() && !(screen[end] >= '@' && screen[end] <= '~')) {
                ++end;
            }
            i = end + 1;
            continue;  // the cursor moves, the line goes on
        }
        if (byte == '\n' || byte == '\r') {
            flush();
            ++i;
            continue;
        }
        size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        length = std::min(length, screen.size() - i);
        const bool wide = length == 3 && (byte > 0xE3 || (byte == 0xE3 && static_cast<unsigned char>(screen[i + 1]) >= 0x80));
        width += wide ? 2 : 1;
        piece.append(screen, i, length);
        i += length;
    }
    flush();
    return pieces;
}

}  // namespace kanafix::testing
