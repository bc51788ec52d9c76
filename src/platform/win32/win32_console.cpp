// Standard streams on Windows: a console gets characters (WriteConsoleW), so
// Japanese text shows whatever the console's code page; a file or pipe gets
// the UTF-8 bytes unchanged, with no '\r' added.
#include <climits>
#include <mutex>

#include "platform/console.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/windows_api.h"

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

bool WriteConsoleText(HANDLE handle, std::string_view utf8) {
    const std::wstring wide = win32::WidenLossy(utf8);
    std::wstring_view rest(wide);
    while (!rest.empty()) {
        const DWORD chunk = rest.size() > 8192 ? 8192 : static_cast<DWORD>(rest.size());
        DWORD written = 0;
        if (!::WriteConsoleW(handle, rest.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        rest.remove_prefix(written);
    }
    return true;
}

std::mutex g_consoleMutex;
std::string g_pending[3];  // per stream: the start of a character cut off

}  // namespace

bool WriteStandardStream(int stream, std::string_view utf8) {
    const int index = stream == 2 ? 2 : 1;
    HANDLE handle = ::GetStdHandle(index == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode) == 0) {
        return WriteBytes(handle, utf8);
    }
    std::lock_guard<std::mutex> lock(g_consoleMutex);
    std::string text = std::move(g_pending[index]);
    g_pending[index].clear();
    text.append(utf8);
    const std::size_t tail = IncompleteTail(text);
    g_pending[index] = text.substr(text.size() - tail);
    text.resize(text.size() - tail);
    return WriteConsoleText(handle, text);
}

// The visible width of the console window a standard stream writes to.
int Win32Platform::TerminalColumns(int stream) {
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
