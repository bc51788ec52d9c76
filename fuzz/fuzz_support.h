// Helpers shared by the fuzz targets and the seed writer: how an input holds
// two files, and the checks a target makes on what the engine gives back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kanafix::fuzz {

using Bytes = std::vector<uint8_t>;

// An input holding two files: the first file's length as a big-endian
// 32-bit number, the first file, then the second file to the end.
inline void SplitPair(const uint8_t* data, size_t size, Bytes& first, Bytes& second) {
    first.clear();
    second.clear();
    if (size < 4) {
        return;
    }
    const uint64_t declared = (uint64_t{data[0]} << 24) | (uint64_t{data[1]} << 16) |
                              (uint64_t{data[2]} << 8) | uint64_t{data[3]};
    const size_t rest = size - 4;
    const size_t length = declared < rest ? static_cast<size_t>(declared) : rest;
    first.assign(data + 4, data + 4 + length);
    second.assign(data + 4 + length, data + size);
}

inline Bytes JoinPair(const Bytes& first, const Bytes& second) {
    const auto length = static_cast<uint32_t>(first.size());
    Bytes joined = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                    static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    joined.insert(joined.end(), first.begin(), first.end());
    joined.insert(joined.end(), second.begin(), second.end());
    return joined;
}

// A big-endian number of `width` bytes at `position`; 0 past the end.
inline uint32_t BigEndianAt(const Bytes& bytes, size_t position, size_t width) {
    if (position > bytes.size() || width > bytes.size() - position) {
        return 0;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        value = (value << 8) | bytes[position + i];
    }
    return value;
}

// The word sum of a whole file, a final partial word padded with zeros;
// written here again so that the engine's own sums are checked against it.
inline uint32_t FileWordSum(const uint8_t* bytes, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i < size; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k) {
            word = (word << 8) | (i + k < size ? bytes[i + k] : 0u);
        }
        sum += word;
    }
    return sum;
}

// The whole-file sum every finished font has.
constexpr uint32_t kFontSum = 0xB1B0AFBA;

// The largest revised font or table the fuzz runs let the engine make. The
// engine takes any size its layout rules allow (up to 2 GiB); the runs keep
// to sizes that leave the memory limit for finding leaks and runaway
// allocations.
constexpr uint32_t kLargestFuzzedFont = 16u << 20;

// A broken promise of the engine: report it and end the run as a finding.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void Check(bool condition, const char* what) {
    if (!condition) {
        Fail(what);
    }
}

}  // namespace kanafix::fuzz
