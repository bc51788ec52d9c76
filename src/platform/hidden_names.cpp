/*
 * Builds and recognises fixed-length hidden file names, both from the same start, end and digit
 * count.
 */
#include "platform/hidden_names.h"

#include <cstdio>

namespace kanafix::platform {
namespace {

constexpr char kStart[] = ".kanafix-";
constexpr char kEnd[] = ".tmp";
constexpr size_t kStartSize = sizeof kStart - 1;
constexpr size_t kEndSize = sizeof kEnd - 1;
// Must match the width in HiddenNameFor's format, which also sizes its buffer.
constexpr size_t kDigits = 16;

}  // namespace

std::string HiddenNameFor(uint64_t value) {
    char name[kStartSize + kDigits + kEndSize + 1];
    // Zero padding keeps the length constant: 255 ends in "00ff.tmp".
    std::snprintf(name, sizeof name, "%s%016llx%s", kStart, static_cast<unsigned long long>(value), kEnd);
    return name;
}

bool IsRandomHiddenName(const std::string& name) {
    // The size is tested first, so the later positions exist.
    if (name.size() != kStartSize + kDigits + kEndSize || name.compare(0, kStartSize, kStart) != 0 ||
        name.compare(kStartSize + kDigits, kEndSize, kEnd) != 0) {
        return false;
    }
    for (size_t i = kStartSize; i < kStartSize + kDigits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace kanafix::platform
