// Overflow-safe range tests for offsets and lengths read from files.
#pragma once

#include <cstdint>

namespace kanafix::otf {

// True when `count` bytes starting at `offset` lie inside `size` bytes. The
// test never overflows, whatever the three values are.
constexpr bool RangeFits(uint64_t size, uint64_t offset, uint64_t count) {
    return offset <= size && count <= size - offset;
}

}  // namespace kanafix::otf
