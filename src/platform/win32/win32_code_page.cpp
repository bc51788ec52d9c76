// Text for the files and pipes of Windows command-line tools: their readers
// (cmd's for /f, type, findstr, the editors of a Japanese system) take the
// bytes in the console's or the system's code page, not in UTF-8.
#include <cstdio>

#include "platform/win32/win32_console.h"
#include "platform/win32/win32_text.h"

namespace kanafix::platform::win32 {
namespace {

// `text` in `codePage` when every character survives the way back
// unchanged; empty otherwise (or when `text` is empty).
std::string Exactly(std::wstring_view text, unsigned codePage) {
    if (text.empty() || text.size() > 0x7FFFFFFF / 4) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    const int size = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0,
                                           nullptr, &usedDefault);
    if (size <= 0 || usedDefault) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), length, bytes.data(), size, nullptr,
                              &usedDefault) != size ||
        usedDefault) {
        return {};
    }
    // A best-fit mapping the flag did not stop ("Ａ" for "A" or the reverse)
    // shows in the way back.
    const int back = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring again(back > 0 ? static_cast<std::size_t>(back) : 0, L'\0');
    if (back <= 0 || ::MultiByteToWideChar(codePage, 0, bytes.data(), size, again.data(), back) != back ||
        again != text) {
        return {};
    }
    return bytes;
}

std::string Escape(std::wstring_view character) {
    char text[16];
    if (character.size() == 2) {
        const unsigned long code = 0x10000ul + ((static_cast<unsigned long>(character[0]) - 0xD800ul) << 10) +
                                   (static_cast<unsigned long>(character[1]) - 0xDC00ul);
        std::snprintf(text, sizeof text, "\\U%08lX", code);
    } else {
        std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(character[0]));
    }
    return text;
}

}  // namespace

std::string EncodeForCodePage(std::wstring_view text, unsigned codePage, bool& escaped) {
    if (codePage == CP_UTF8 || text.empty()) {
        return Narrow(text);
    }
    std::string whole = Exactly(text, codePage);
    if (!whole.empty()) {
        return whole;
    }
    // One character at a time: those the code page holds as they are, the
    // others escaped.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF;
        const std::wstring_view character = text.substr(i, pair ? 2 : 1);
        const std::string bytes = Exactly(character, codePage);
        if (bytes.empty()) {
            out += Escape(character);
            escaped = true;
        } else {
            out += bytes;
        }
        i += character.size();
    }
    return out;
}

}  // namespace kanafix::platform::win32
