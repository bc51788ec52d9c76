#include "platform/win32/win32_pending_moves.h"

#include <algorithm>
#include <string_view>

#include "platform/win32/win32_text.h"
#include "platform/win32/windows_api.h"

namespace kanafix::platform::win32 {
namespace {

constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingMoves[] = L"PendingFileRenameOperations";
// A machine with thousands of queued moves still fits; anything larger is
// not read.
constexpr DWORD kLargestList = DWORD{16} << 20;

std::string PathOf(std::wstring_view text) {
    if (text.starts_with(L"\\??\\")) {
        text.remove_prefix(4);
    }
    return PathFromApi(text);
}

}  // namespace

std::vector<PendingMove> ParsePendingMoves(const std::wstring& list) {
    std::vector<std::wstring_view> texts;
    std::wstring_view rest(list);
    while (!rest.empty()) {
        const size_t end = rest.find(L'\0');
        const std::wstring_view text = rest.substr(0, end);
        // An empty text ends a multi-string, unless it is a destination
        // (a deletion), which the pairing below keeps.
        if (text.empty() && texts.size() % 2 == 0) {
            break;
        }
        texts.push_back(text);
        if (end == std::wstring_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    std::vector<PendingMove> moves;
    for (size_t i = 0; i + 1 < texts.size(); i += 2) {
        std::wstring_view destination = texts[i + 1];
        if (destination.starts_with(L'!')) {
            destination.remove_prefix(1);
        }
        moves.push_back({PathOf(texts[i]), destination.empty() ? std::string() : PathOf(destination)});
    }
    return moves;
}

std::vector<PendingMove> PendingMoves() {
    DWORD size = 0;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, kPendingMoves, RRF_RT_REG_MULTI_SZ, nullptr,
                       nullptr, &size) != ERROR_SUCCESS ||
        size == 0 || size > kLargestList) {
        return {};
    }
    // The list may grow between the two reads: a little room, and a second
    // failure gives no list.
    std::wstring list(size / sizeof(wchar_t) + 64, L'\0');
    DWORD got = static_cast<DWORD>(list.size() * sizeof(wchar_t));
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kSessionManager, kPendingMoves, RRF_RT_REG_MULTI_SZ, nullptr,
                       list.data(), &got) != ERROR_SUCCESS) {
        return {};
    }
    list.resize(std::min<size_t>(list.size(), got / sizeof(wchar_t)));
    return ParsePendingMoves(list);
}

}  // namespace kanafix::platform::win32
