// The Windows standard streams on a real console screen buffer and in the
// code pages of files and pipes: what a user sees of the progress lines'
// redraws, and what a reader in the system's code page gets.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/win32/win32_console.h"

namespace kanafix::platform::win32 {
namespace {

constexpr SHORT kColumns = 40;

// A screen buffer of this process's console (made for the test when the
// process has none), 40 columns wide.
class ConsoleBuffer {
public:
    ConsoleBuffer() {
        DWORD processes[1];
        if (::GetConsoleProcessList(processes, 1) == 0) {
            // Wine attaches a process started without a terminal to a
            // console of its own that has no screen: that one goes first.
            ::FreeConsole();
            madeConsole_ = ::AllocConsole() != 0;
        }
        handle_ = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::SetConsoleScreenBufferSize(handle_, COORD{kColumns, 25});
        }
    }
    ~ConsoleBuffer() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
        if (madeConsole_) {
            ::FreeConsole();
        }
    }
    ConsoleBuffer(const ConsoleBuffer&) = delete;
    ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;

    bool Usable() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return handle_; }

    // Row `row` as shown, trailing blanks taken off.
    std::wstring Row(SHORT row) const {
        std::wstring text(static_cast<std::size_t>(kColumns), L' ');
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(handle_, text.data(), kColumns, COORD{0, row}, &read);
        text.resize(read);
        while (!text.empty() && text.back() == L' ') {
            text.pop_back();
        }
        return text;
    }
    SHORT CursorRow() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        ::GetConsoleScreenBufferInfo(handle_, &info);
        return info.dwCursorPosition.Y;
    }

private:
    bool madeConsole_ = false;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Two progress lines drawn, then redrawn in place as the tool does it
// (cursor up over the lines drawn, erase each line before writing it), then
// one line: the second old line is erased and the cursor is left below the
// one line.
const wchar_t kRedraws[] =
    L"\r\x1b[2K[#...]  25%  first font\n\x1b[2K[##..]  50%  reading\n"
    L"\x1b[1A\x1b[1A\r\x1b[2K[###.]  75%  2nd\n\x1b[2K[####] 100%  done\n"
    L"\x1b[1A\x1b[1A\r\x1b[2Ksearching\n\x1b[2K\n\x1b[1A";

void ExpectRedrawn(const ConsoleBuffer& buffer) {
    EXPECT_EQ(buffer.Row(0), L"searching");
    EXPECT_EQ(buffer.Row(1), L"");
    EXPECT_EQ(buffer.Row(2), L"");
    EXPECT_EQ(buffer.CursorRow(), 1);
}

TEST(Win32ConsoleTest, RedrawsCarriedOutThroughTheConsoleFunctionsLeaveNoEscapeCodes) {
    ConsoleBuffer buffer;
    if (!buffer.Usable()) {
        GTEST_SKIP() << "no console screen buffer could be made";
    }
    ASSERT_TRUE(WriteConsoleChars(buffer.Handle(), kRedraws, true));
    ExpectRedrawn(buffer);
}

TEST(Win32ConsoleTest, EraseInLineHonoursItsPartAndUnknownSequencesShowNothing) {
    ConsoleBuffer buffer;
    if (!buffer.Usable()) {
        GTEST_SKIP() << "no console screen buffer could be made";
    }
    // Cursor after "abcdef" moved back to column 3 by '\b's: ESC [ K blanks
    // from there on, ESC [ 1 K up to and including it.
    ASSERT_TRUE(WriteConsoleChars(buffer.Handle(), L"abcdef\b\b\b\x1b[K\nabcdef\b\b\b\x1b[1K\n", true));
    EXPECT_EQ(buffer.Row(0), L"abc");
    EXPECT_EQ(buffer.Row(1), L"    ef");
    ASSERT_TRUE(WriteConsoleChars(buffer.Handle(), L"x\x1b[31my\x1b[?25lz\x1b", true));
    EXPECT_EQ(buffer.Row(2), L"xyz");
}

// The whole standard stream as the tool writes it: on a console that
// interprets the sequences itself (virtual-terminal processing turned on)
// or on one that refuses, the screen is the same.
TEST(Win32ConsoleTest, StandardErrorOnAConsoleShowsTheRedrawsNotTheirCodes) {
    ConsoleBuffer buffer;
    if (!buffer.Usable()) {
        GTEST_SKIP() << "no console screen buffer could be made";
    }
    DWORD initial = 0;
    ASSERT_TRUE(::GetConsoleMode(buffer.Handle(), &initial));
    HANDLE saved = ::GetStdHandle(STD_ERROR_HANDLE);
    ASSERT_TRUE(::SetStdHandle(STD_ERROR_HANDLE, buffer.Handle()));
    std::string utf8;
    for (const wchar_t* c = kRedraws; *c != 0; ++c) {
        utf8 += static_cast<char>(*c);
    }
    const bool written = WriteStandardStream(2, utf8);
    ::SetStdHandle(STD_ERROR_HANDLE, saved);
    ASSERT_TRUE(written);
    ExpectRedrawn(buffer);
    // The mode the console had comes back at exit.
    RestoreConsoleModes();
    DWORD after = 0;
    ASSERT_TRUE(::GetConsoleMode(buffer.Handle(), &after));
    EXPECT_EQ(after, initial);
}

TEST(Win32ConsoleTest, TextForACodePageKeepsWhatItHoldsAndEscapesTheRest) {
    struct Case {
        const wchar_t* text;
        unsigned codePage;
        std::string bytes;
        bool escaped;
    };
    const std::vector<Case> cases = {
        // "C:\フォント\a.otf" in Shift_JIS: the reader of a Japanese system
        // gets the name it can open.
        {L"C:\\\x30D5\x30A9\x30F3\x30C8\\a.otf\n", 932, "C:\\\x83\x74\x83\x48\x83\x93\x83\x67\\a.otf\n", false},
        {L"C:\\\x30D5\x30A9\\a.otf", 1252, "C:\\\\u30D5\\u30A9\\a.otf", true},
        // No best fit: a full-width A is not an A, é not an e.
        {L"\xFF21\x00E9", 932, "\x82\x60\\u00E9", true},
        {L"\xFF21", 1252, "\\uFF21", true},
        // Beyond the BMP: one escape for the pair.
        {L"\xD842\xDFB7.otf", 932, "\\U00020BB7.otf", true},
        {L"\x30D5", 65001, "\xE3\x83\x95", false},
        {L"plain\n", 1252, "plain\n", false},
    };
    for (const Case& c : cases) {
        bool escaped = false;
        EXPECT_EQ(EncodeForCodePage(c.text, c.codePage, escaped), c.bytes) << c.codePage;
        EXPECT_EQ(escaped, c.escaped) << c.bytes;
    }
}

}  // namespace
}  // namespace kanafix::platform::win32
#endif
