/*
 * Converts text between UTF-8 and UTF-16, and paths between the program's form and the one the
 * file functions take. Each conversion asks the system for the length first, then fills a string
 * of that size. Widen refuses invalid input, while WidenLossy and Narrow substitute characters and
 * return an empty string when they cannot convert. ApiPath builds on Widen and PathFromApi on
 * Narrow.
 */
#include "platform/win32/win32_text.h"

#include "platform/win32/windows_api.h"

#include <climits>

namespace kanafix::platform::win32 {
namespace {

constexpr std::size_t kClassicPathLimit = 259;  // MAX_PATH less the final zero

}  // namespace

std::optional<std::wstring> Widen(std::string_view utf8) {
    if (utf8.empty()) {
        return std::wstring();
    }
    // The system takes lengths as int; a larger size would not survive the cast below.
    if (utf8.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::nullopt;
    }
    const int inLength = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), inLength, nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), inLength, wide.data(), length) != length) {
        return std::nullopt;
    }
    return wide;
}

std::wstring WidenLossy(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::wstring();
    }
    // Without MB_ERR_INVALID_CHARS the system puts U+FFFD for bad bytes.
    const int inLength = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, nullptr, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::string();
    }
    const int inLength = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return std::string();
    }
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLength, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::optional<std::wstring> ApiPath(std::string_view utf8Path) {
    std::optional<std::wstring> wide = Widen(utf8Path);
    if (!wide) {
        return std::nullopt;
    }
    // Must come before the prefix tests, which look for backslashes only; the long form does not
    // accept '/' as a separator.
    for (wchar_t& c : *wide) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    // 259 characters pass unchanged, 260 go on to get a prefix; one already there is not doubled.
    if (wide->size() <= kClassicPathLimit || wide->starts_with(L"\\\\?\\")) {
        return wide;
    }
    // The long form is taken literally by the system: only full paths may
    // have it ("C:\..." and "\\server\share\...").
    const bool drivePath = wide->size() >= 3 && (*wide)[1] == L':' && (*wide)[2] == L'\\';
    if (drivePath) {
        return L"\\\\?\\" + *wide;
    }
    // "\\server\share\a" becomes "\\?\UNC\server\share\a": the two leading backslashes give way to
    // the prefix.
    if (wide->starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + wide->substr(2);
    }
    // A long relative path stays without the prefix.
    return wide;
}

std::string PathFromApi(std::wstring_view apiPath) {
    // Tested before the shorter prefix, which also matches and would leave "UNC\server\share".
    if (apiPath.starts_with(L"\\\\?\\UNC\\")) {
        return "\\\\" + Narrow(apiPath.substr(8));
    }
    if (apiPath.starts_with(L"\\\\?\\")) {
        return Narrow(apiPath.substr(4));
    }
    return Narrow(apiPath);
}

}  // namespace kanafix::platform::win32
