// A tiny program for the single-instance tests. It tells its parent it is
// ready ('R'), waits for one byte on standard input, claims the single
// instance of its own executable, answers '1' (claimed) or '0' (another copy
// holds it), and then keeps the claim until standard input closes.
// With the argument "window" (Windows), a copy that claimed shows a window
// titled "kanafix probe <its process id>"; a copy that did not brings the
// running copy's window to the front and answers 'F' (done) or 'N'.
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "env/environment.h"

namespace {

bool WriteByte(char byte) {
    return std::fputc(byte, stdout) != EOF && std::fflush(stdout) == 0;
}

bool ReadByte() {
    return std::fgetc(stdin) != EOF;
}

}  // namespace

int main(int argc, char** argv) {
    const bool window = argc > 1 && std::strcmp(argv[1], "window") == 0;
    if (!WriteByte('R') || !ReadByte()) {
        return 2;
    }
    const bool claimed = kanafix::env::ClaimSingleInstance();
    if (!WriteByte(claimed ? '1' : '0')) {
        return 2;
    }
#ifdef _WIN32
    if (window && claimed) {
        const std::wstring title = L"kanafix probe " + std::to_wstring(::GetCurrentProcessId());
        const HWND hwnd = ::CreateWindowExW(0, L"STATIC", title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                            200, 100, nullptr, nullptr, nullptr, nullptr);
        if (!hwnd || !WriteByte('W')) {
            return 2;
        }
        // The window lives while standard input stays open.
        for (;;) {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                ::DispatchMessageW(&message);
            }
            DWORD available = 0;
            if (!::PeekNamedPipe(::GetStdHandle(STD_INPUT_HANDLE), nullptr, 0, nullptr, &available, nullptr)) {
                return 0;
            }
            if (available > 0 && !ReadByte()) {
                return 0;
            }
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    if (window && !claimed) {
        if (!WriteByte(kanafix::env::BringRunningCopyToFront() ? 'F' : 'N')) {
            return 2;
        }
    }
#else
    (void)window;
#endif
    while (ReadByte()) {
    }
    return 0;
}
