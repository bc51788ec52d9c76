#include "tool/console.h"

#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string_view>

#include "platform/console.h"
#include "platform/platform.h"

namespace kanafix::tool {
namespace {

// A stream buffer that hands its text to the platform's standard stream:
// on Windows a console then shows the characters and a file or pipe gets
// the code page Windows tools write (or UTF-8 when asked), with '\n' line
// ends as on Linux.
class StandardStreamBuffer : public std::streambuf {
public:
    explicit StandardStreamBuffer(int stream) : stream_(stream) { setp(buffer_, buffer_ + sizeof buffer_); }
    // A notice still due when the program ends goes on a line of its own.
    ~StandardStreamBuffer() override {
        Flush();
        if (noticeDue_ && !atLineStart_[1]) {
            platform::WriteStandardStream(2, "\n");
            atLineStart_[1] = true;
        }
        atLineStart_[0] = true;
        NoticeEscapesAtLineStart();
    }

    // The language of the notice about escaped characters.
    static void SetLanguage(Language language) { language_ = language; }

protected:
    int_type overflow(int_type c) override {
        if (!Flush()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Flush() ? 0 : -1; }

private:
    bool Flush() {
        const std::string_view text(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(buffer_, buffer_ + sizeof buffer_);
        const bool written = text.empty() || platform::WriteStandardStream(stream_, text);
        if (!text.empty()) {
            atLineStart_[stream_ == 2 ? 1 : 0] = text.back() == '\n';
        }
        if (platform::TakeEscapeNotice()) {
            noticeDue_ = true;
        }
        NoticeEscapesAtLineStart();
        return written;
    }

    // Said once on standard error: a name in the output is not exactly the
    // name on the disk, and where the exact one is. It waits until both
    // streams stand at the start of a line, so that it is a line of its own
    // even where both go to one file, never glued to a name.
    static void NoticeEscapesAtLineStart() {
        if (!noticeDue_ || !atLineStart_[0] || !atLineStart_[1]) {
            return;
        }
        noticeDue_ = false;
        static bool told = false;
        if (told) {
            return;
        }
        told = true;
        platform::WriteStandardStream(2, texts::ToolMessage(ToolText::EscapeNotice, language_));
    }

    static inline Language language_ = Language::English;
    static inline bool noticeDue_ = false;
    static inline bool atLineStart_[2] = {true, true};  // standard output, error
    int stream_;
    char buffer_[4096];
};

}  // namespace

Language LanguageFromEnvironment(bool interfaceIsJapanese) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return std::string_view(value).starts_with("ja") ? Language::Japanese : Language::English;
        }
    }
    return interfaceIsJapanese ? Language::Japanese : Language::English;
}

Console& StandardConsole() {
    static StandardStreamBuffer outBuffer(1);
    static StandardStreamBuffer errBuffer(2);
    static std::ostream out(&outBuffer);
    static std::ostream err(&errBuffer);
    static Console console = [] {
        // Messages and progress show at once; on a terminal the list on
        // standard output keeps its place among them.
        err.setf(std::ios::unitbuf);
        if (platform::Process().IsTerminal(1)) {
            out.setf(std::ios::unitbuf);
        }
        std::cin.tie(&out);
        const Language language = LanguageFromEnvironment(platform::UserInterfaceIsJapanese());
        StandardStreamBuffer::SetLanguage(language);
        Console standard{std::cin,
                         out,
                         err,
                         platform::Process().IsTerminal(0),
                         platform::Process().IsTerminal(2),
                         language,
                         [] { return platform::Process().TerminalColumns(2); },
                         [](int stream) { platform::UseUtf8(stream); },
                         platform::ConsoleIsOwnedByProgram(),
                         [] { platform::WaitForKey(); },
                         platform::Process().IsTerminal(1)};
        standard.waitForAnswer = [] { return platform::Process().WaitForInputUnlessStopped(); };
        return standard;
    }();
    return console;
}

}  // namespace kanafix::tool
