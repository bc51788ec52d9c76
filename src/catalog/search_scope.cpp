#include "catalog/search_scope.h"

#include <string_view>

#include "platform/paths.h"

namespace kanafix::catalog {
namespace {

#ifdef _WIN32
constexpr bool kBackslashQuotes = false;  // it is the separator
#else
constexpr bool kBackslashQuotes = true;
#endif

// The pattern as this system writes paths ('/' is a separator on Windows too).
std::string NormalisedPattern(std::string_view pattern) {
    // (A root keeps its separator: "C:" alone would name a current folder.)
    std::string normal = platform::WithoutTrailingSeparators(pattern);
    for (char& c : normal) {
        if (platform::IsPathSeparator(c)) {
            c = platform::kPathSeparator;
        }
    }
    return normal;
}

bool StartsAtTop(std::string_view pattern) {
    if (!pattern.empty() && pattern[0] == platform::kPathSeparator) {
        return true;
    }
#ifdef _WIN32
    return pattern.size() >= 2 && pattern[1] == ':';
#else
    return false;
#endif
}

// One bracket expression at pattern[at] ('['); true when it matches `c`,
// with `at` moved past it. A '[' without its ']' is a plain character.
bool MatchSet(std::string_view pattern, size_t& at, char c, bool& isSet) {
    size_t end = at + 1;
    const bool negated = end < pattern.size() && pattern[end] == '!';
    if (negated) {
        ++end;
    }
    size_t first = end;
    if (end < pattern.size() && pattern[end] == ']') {
        ++end;  // a ']' first is a member
    }
    while (end < pattern.size() && pattern[end] != ']') {
        ++end;
    }
    if (end >= pattern.size()) {
        isSet = false;
        return false;
    }
    isSet = true;
    bool member = false;
    for (size_t i = first; i < end; ++i) {
        if (i + 2 < end && pattern[i + 1] == '-') {
            member |= static_cast<unsigned char>(c) >= static_cast<unsigned char>(pattern[i]) &&
                      static_cast<unsigned char>(c) <= static_cast<unsigned char>(pattern[i + 2]);
            i += 2;
        } else {
            member |= c == pattern[i];
        }
    }
    at = end + 1;
    return member != negated;
}

// Glob matching of the whole `text`, iteratively: on a mismatch the last
// '*' takes one more character (linear backtracking, no recursion).
bool GlobMatches(std::string_view pattern, std::string_view text) {
    size_t p = 0;
    size_t t = 0;
    size_t starPattern = std::string_view::npos;
    size_t starText = 0;
    while (t < text.size()) {
        bool advanced = false;
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '*') {
                starPattern = ++p;
                starText = t;
                continue;
            }
            if (c == '?') {
                ++p;
                ++t;
                continue;
            }
            if (c == '[') {
                size_t next = p;
                bool isSet = false;
                const bool member = MatchSet(pattern, next, text[t], isSet);
                if (isSet) {
                    if (member) {
                        p = next;
                        ++t;
                        continue;
                    }
                } else if (text[t] == '[') {
                    ++p;
                    ++t;
                    continue;
                }
            } else {
                size_t literal = p;
                if (kBackslashQuotes && c == '\\' && p + 1 < pattern.size()) {
                    literal = p + 1;
                }
                if (pattern[literal] == text[t]) {
                    p = literal + 1;
                    ++t;
                    advanced = true;
                }
            }
        }
        if (advanced) {
            continue;
        }
        if (starPattern == std::string_view::npos) {
            return false;
        }
        p = starPattern;
        t = ++starText;
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace

bool FolderMatchesPattern(const std::string& pattern, const std::string& folderPath) {
    const std::string normal = NormalisedPattern(pattern);
    if (normal.empty()) {
        return false;
    }
    const std::string trimmed = platform::WithoutTrailingSeparators(folderPath);
    const std::string_view path = trimmed;
    if (StartsAtTop(normal)) {
        return GlobMatches(normal, path);
    }
    // The last components: the path after any of its separators.
    for (size_t at = path.size(); at-- > 0;) {
        if (path[at] == platform::kPathSeparator && GlobMatches(normal, path.substr(at + 1))) {
            return true;
        }
    }
    return false;
}

const std::string* ExcludingPattern(const std::vector<std::string>& patterns, const std::string& folderPath) {
    for (const std::string& pattern : patterns) {
        if (FolderMatchesPattern(pattern, folderPath)) {
            return &pattern;
        }
    }
    return nullptr;
}

}  // namespace kanafix::catalog
