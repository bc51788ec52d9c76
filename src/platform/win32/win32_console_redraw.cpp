// Redraws in place on a Windows console: the console's own escape-sequence
// interpretation where it has it, else the few sequences the tool's
// progress lines use, carried out through the console functions (the
// classic console of older Windows versions shows them as text otherwise).
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/win32/win32_console.h"

namespace kanafix::platform::win32 {
namespace {

std::mutex g_modesMutex;
std::vector<std::pair<HANDLE, DWORD>> g_changedModes;  // the handle and the mode it had

bool WriteAll(HANDLE console, std::wstring_view text) {
    while (!text.empty()) {
        const DWORD chunk = text.size() > 8192 ? 8192 : static_cast<DWORD>(text.size());
        DWORD written = 0;
        if (!::WriteConsoleW(console, text.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

bool CursorUp(HANDLE console, int lines) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(console, &info)) {
        return false;
    }
    COORD position = info.dwCursorPosition;
    position.Y = static_cast<SHORT>(position.Y > lines ? position.Y - lines : 0);
    return ::SetConsoleCursorPosition(console, position) != 0;
}

// Blanks part of the cursor's line with the current colours; the cursor
// stays where it is.
bool EraseInLine(HANDLE console, int part) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(console, &info)) {
        return false;
    }
    const SHORT width = info.dwSize.X;
    COORD from{info.dwCursorPosition.X, info.dwCursorPosition.Y};
    DWORD length = static_cast<DWORD>(width - from.X);
    if (part == 1) {
        from.X = 0;
        length = static_cast<DWORD>(info.dwCursorPosition.X + 1);
    } else if (part == 2) {
        from.X = 0;
        length = static_cast<DWORD>(width);
    }
    DWORD done = 0;
    return ::FillConsoleOutputCharacterW(console, L' ', length, from, &done) &&
           ::FillConsoleOutputAttribute(console, info.wAttributes, length, from, &done);
}

}  // namespace

// Whether the console interprets escape sequences: "erase to the end of the
// line" at the cursor changes nothing visible when it does, and moves the
// cursor by the four characters shown when it does not; those are blanked
// again.
static bool InterpretsSequences(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO before{};
    if (!::GetConsoleScreenBufferInfo(console, &before) || !WriteAll(console, L"\x1b[0K")) {
        return false;
    }
    CONSOLE_SCREEN_BUFFER_INFO after{};
    if (!::GetConsoleScreenBufferInfo(console, &after)) {
        return false;
    }
    if (after.dwCursorPosition.X == before.dwCursorPosition.X &&
        after.dwCursorPosition.Y == before.dwCursorPosition.Y) {
        return true;
    }
    ::SetConsoleCursorPosition(console, before.dwCursorPosition);
    EraseInLine(console, 0);
    return false;
}

bool EnableVirtualTerminal(HANDLE console) {
    DWORD mode = 0;
    if (!::GetConsoleMode(console, &mode)) {
        return false;
    }
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
        // Some consoles take the flag and still show the sequences as text
        // (wine's does): the probe below tells.
        if (!::SetConsoleMode(console, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
            return false;
        }
        std::lock_guard<std::mutex> lock(g_modesMutex);
        if (g_changedModes.empty()) {
            std::atexit(RestoreConsoleModes);
        }
        g_changedModes.emplace_back(console, mode);
    }
    return InterpretsSequences(console);
}

void RestoreConsoleModes() {
    std::lock_guard<std::mutex> lock(g_modesMutex);
    // Latest first: a handle changed twice gets its first mode back.
    for (auto change = g_changedModes.rbegin(); change != g_changedModes.rend(); ++change) {
        ::SetConsoleMode(change->first, change->second);
    }
    g_changedModes.clear();
}

bool WriteConsoleChars(HANDLE console, std::wstring_view text, bool carryOutRedraws) {
    if (!carryOutRedraws) {
        return WriteAll(console, text);
    }
    while (!text.empty()) {
        const std::size_t escape = text.find(L'\x1b');
        if (!WriteAll(console, text.substr(0, escape))) {
            return false;
        }
        if (escape == std::wstring_view::npos) {
            return true;
        }
        text.remove_prefix(escape + 1);
        if (text.empty() || text.front() != L'[') {
            continue;  // a lone ESC shows nothing
        }
        // CSI: parameter and intermediate bytes, then one final byte.
        std::size_t end = 1;
        while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) {
            ++end;
        }
        if (end == text.size()) {
            return true;  // cut off at the end: nothing to do
        }
        const std::wstring_view parameter = text.substr(1, end - 1);
        int number = 0;
        bool plain = true;
        for (wchar_t c : parameter) {
            if (c < L'0' || c > L'9' || number > 9999) {
                plain = false;
                break;
            }
            number = number * 10 + (c - L'0');
        }
        const wchar_t final = text[end];
        text.remove_prefix(end + 1);
        if (!plain) {
            continue;
        }
        if (final == L'A' && !CursorUp(console, number == 0 ? 1 : number)) {
            return false;
        }
        if (final == L'K' && !EraseInLine(console, number)) {
            return false;
        }
    }
    return true;
}

}  // namespace kanafix::platform::win32
