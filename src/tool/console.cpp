#include "tool/console.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "platform/platform.h"

namespace kanafix::tool {

Language LanguageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return std::string_view(value).starts_with("ja") ? Language::Japanese : Language::English;
        }
    }
    return Language::English;
}

Console& StandardConsole() {
    static Console console{std::cin,
                           std::cout,
                           std::cerr,
                           platform::Sys().IsTerminal(0),
                           platform::Sys().IsTerminal(2),
                           LanguageFromEnvironment(),
                           [] { return platform::Sys().TerminalColumns(2); }};
    return console;
}

}  // namespace kanafix::tool
