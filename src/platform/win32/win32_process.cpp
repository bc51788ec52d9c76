// Process services: the single-instance mutex and the running copy's
// window, consoles, Ctrl-C, sleep.
#include <atomic>
#include <vector>

#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"
#include "platform/win32/win32_text.h"

namespace kanafix::platform {
namespace {

std::atomic<bool> g_interruptRequested{false};

// The path of the executable process `processId` runs; empty when the
// system does not say.
std::string ExecutableOf(DWORD processId) {
    win32::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process.Valid()) {
        return {};
    }
    std::vector<wchar_t> path(32768);
    DWORD length = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process.Get(), 0, path.data(), &length)) {
        return {};
    }
    return win32::PathFromApi(std::wstring_view(path.data(), length));
}

struct CopySearch {
    const std::function<bool(const std::string&)>* isCopy;
    DWORD ownProcess;
    HWND found = nullptr;
};

// Top-level windows come in their order on the screen, front first.
BOOL CALLBACK FindCopysWindow(HWND hwnd, LPARAM context) {
    auto* search = reinterpret_cast<CopySearch*>(context);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(hwnd, &processId);
    if (processId == search->ownProcess || !::IsWindowVisible(hwnd)) {
        return TRUE;
    }
    const std::string executable = ExecutableOf(processId);
    if (!executable.empty() && (*search->isCopy)(executable)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        g_interruptRequested = true;
        return TRUE;  // handled: the process goes on and stops where it may
    }
    return FALSE;
}

}  // namespace

// A named mutex: creating it is the atomic test-and-claim. Its handle is
// kept open on purpose; the system releases the name when the process ends,
// however it ends.
bool Win32Process::ClaimSingleInstance(const std::string& name) {
    std::optional<std::wstring> wide = win32::Widen(name);
    if (!wide) {
        return true;  // no claim possible: go on without one
    }
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, wide->c_str());
    const DWORD error = ::GetLastError();
    if (mutex == nullptr) {
        // A mutex of that name made by another user, which this one may not
        // open, is held all the same.
        return error != ERROR_ACCESS_DENIED;
    }
    if (error == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return false;
    }
    return true;
}

bool Win32Process::BringRunningCopyToFront(const std::function<bool(const std::string&)>& isCopy) {
    CopySearch search{&isCopy, ::GetCurrentProcessId()};
    ::EnumWindows(FindCopysWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found) {
        return false;
    }
    if (::IsIconic(search.found)) {
        ::ShowWindowAsync(search.found, SW_RESTORE);
    }
    // A program the user has just started may hand the front to another.
    return ::SetForegroundWindow(search.found) != 0;
}

bool Win32Process::IsTerminal(int stream) {
    const DWORD which = stream == 0 ? STD_INPUT_HANDLE : stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

void Win32Process::CatchInterrupt() {
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool Win32Process::InterruptRequested() {
    return g_interruptRequested;
}

void Win32Process::SleepMs(int milliseconds) {
    if (milliseconds > 0) {
        ::Sleep(static_cast<DWORD>(milliseconds));
    }
}

}  // namespace kanafix::platform
