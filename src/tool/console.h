// The one way kanafix-tool talks to its user: the three standard streams,
// whether they are terminals, how wide the terminal is, and the language the
// user reads. Every line the tool prints goes through a Console, so another
// system can route the streams to its own console output.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "texts/language.h"
#include "texts/tool_messages.h"

namespace kanafix::tool {

class JsonReport;
using texts::Language;
using texts::ToolText;

// The language the locale variables select: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG, as the C library reads them. Japanese when it starts
// with "ja" ("ja", "ja_JP", "ja_JP.UTF-8"), English otherwise. Without any
// of them (Windows sets none), the user's interface language decides:
// `interfaceIsJapanese`.
Language LanguageFromEnvironment(bool interfaceIsJapanese);

struct Console {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool inputIsTerminal = false;
    bool errorIsTerminal = false;
    Language language = Language::English;
    // Columns of the terminal on standard error, asked at each redraw;
    // 0 when unknown. Empty: unknown.
    std::function<int()> errorColumns;
    // Makes a file or pipe on standard output (1) or error (2) get UTF-8
    // whatever the system's code page. Empty: the streams are UTF-8 already.
    std::function<void(int stream)> useUtf8 = {};
    // The program has a console of its own (it was started from Explorer):
    // its window closes when the program ends.
    bool ownConsole = false;
    // Waits for a key on the console. Empty: returns at once.
    std::function<void()> waitForKey = {};
    bool outputIsTerminal = false;
    // Off a terminal, progress is written as plain lines only when asked
    // for (--progress): cron mails and logs stay quiet otherwise.
    bool progressLines = false;
    // With --json: the report the command fills, printed on standard output
    // when it ends (error messages given through PrintError go into it too).
    JsonReport* json = nullptr;
    // Waits until an answer can be read from standard input; false when a
    // stop was requested first. Empty: the answer is read at once.
    std::function<bool()> waitForAnswer = {};

    // Message `id` of the catalogue, in the user's language.
    const char* Text(ToolText id) const { return texts::ToolMessage(id, language); }
    bool Japanese() const { return language == Language::Japanese; }
    int ErrorColumns() const { return errorColumns ? errorColumns() : 0; }
    void UseUtf8(int stream) const {
        if (useUtf8) {
            useUtf8(stream);
        }
    }
};

// The process's own console: standard input, output and error.
Console& StandardConsole();

}  // namespace kanafix::tool
