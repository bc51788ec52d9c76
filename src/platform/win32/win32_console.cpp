// Standard streams on Windows: a console gets characters (WriteConsoleW), so
// Japanese text shows whatever the console's code page, and the progress
// lines' redraw sequences are interpreted by the console or carried out
// here; a file or pipe gets the text in the code page the system's own
// command-line tools write, with their CR LF line ends (UTF-8 once chosen,
// for --utf8 and --json, as it is given: lines end with LF).
#include <atomic>
#include <climits>
#include <mutex>

#include "platform/console.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"

namespace kanafix::platform {
namespace {

// How many bytes at the end of `text` start a UTF-8 sequence that is not
// complete yet.
std::size_t IncompleteTail(std::string_view text) {
    const std::size_t look = text.size() < 3 ? text.size() : 3;
    for (std::size_t back = 1; back <= look; ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;  // a continuation byte: look further back
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

bool WriteBytes(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// The code page of the text the system's command-line tools write to files
// and pipes: the console's output code page, else the ANSI one.
unsigned FileCodePage() {
    const UINT console = ::GetConsoleOutputCP();
    return console != 0 ? console : ::GetACP();
}

// `text` with CR LF for every LF that has no CR before it; `afterCr` says
// whether the text before it (an earlier write) ended with CR, and is set
// for the next one.
std::string WithCrLf(std::string_view text, bool& afterCr) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (const char c : text) {
        if (c == '\n' && !afterCr) {
            out += '\r';
        }
        out += c;
        afterCr = c == '\r';
    }
    return out;
}

struct StreamState {
    std::string pending;     // the start of a character cut off
    bool afterCr = false;    // the last byte written to a file or pipe was CR
    bool utf8 = false;       // a file or pipe gets UTF-8
    int consoleRedraws = 0;  // 0 not asked yet, 1 the console interprets them, 2 done here
};

std::mutex g_streamMutex;
StreamState g_streams[3];
std::atomic<bool> g_escaped{false};

}  // namespace

bool WriteStandardStream(int stream, std::string_view utf8) {
    const int index = stream == 2 ? 2 : 1;
    HANDLE handle = ::GetStdHandle(index == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::lock_guard<std::mutex> lock(g_streamMutex);
    StreamState& state = g_streams[index];
    DWORD mode = 0;
    const bool console = ::GetConsoleMode(handle, &mode) != 0;
    if (!console && state.utf8) {
        return WriteBytes(handle, utf8);
    }
    std::string text = std::move(state.pending);
    state.pending.clear();
    text.append(utf8);
    const std::size_t tail = IncompleteTail(text);
    state.pending = text.substr(text.size() - tail);
    text.resize(text.size() - tail);
    const std::wstring wide = win32::WidenLossy(text);
    if (console) {
        if (state.consoleRedraws == 0) {
            state.consoleRedraws = win32::EnableVirtualTerminal(handle) ? 1 : 2;
        }
        return win32::WriteConsoleChars(handle, wide, state.consoleRedraws == 2);
    }
    bool escaped = false;
    const std::string bytes = win32::EncodeForCodePage(wide, FileCodePage(), escaped);
    if (escaped) {
        g_escaped = true;
    }
    return WriteBytes(handle, WithCrLf(bytes, state.afterCr));
}

void UseUtf8(int stream) {
    std::lock_guard<std::mutex> lock(g_streamMutex);
    g_streams[stream == 2 ? 2 : 1].utf8 = true;
}

bool TakeEscapeNotice() {
    return g_escaped.exchange(false);
}

bool UserInterfaceIsJapanese() {
    return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

// A console that Windows made for this program alone (started from
// Explorer) lists no other process: a console window's own shell is there.
bool ConsoleIsOwnedByProgram() {
    DWORD processes[2] = {};
    return ::GetConsoleProcessList(processes, 2) == 1;
}

void WaitForKey() {
    HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE || !::GetConsoleMode(input, &mode)) {
        return;
    }
    ::FlushConsoleInputBuffer(input);
    for (;;) {
        INPUT_RECORD record{};
        DWORD read = 0;
        if (!::ReadConsoleInputW(input, &record, 1, &read) || read == 0) {
            return;
        }
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
            return;
        }
    }
}

// The visible width of the console window a standard stream writes to.
int Win32Process::TerminalColumns(int stream) {
    HANDLE handle = ::GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(handle, &info)) {
        return 0;
    }
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? columns : 0;
}

std::vector<std::string> ArgumentsFromWide(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(win32::Narrow(argv[i]));
    }
    return arguments;
}

}  // namespace kanafix::platform
