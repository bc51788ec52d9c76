// Helpers shared by the fuzz targets and the seed writer: how an input holds
// two files, and the checks a target makes on what the engine gives back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sanitizer/allocator_interface.h>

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

// The most memory the engine may hold at once for inputs of `inputBytes`
// in all: a small multiple of them (the files' copies, their parsed
// operations, the tables and the revised image, all bounded by the inputs)
// and a fixed allowance for the parsers' bookkeeping.
constexpr uint64_t MemoryAllowance(uint64_t inputBytes) {
    return 32 * inputBytes + (1u << 20);
}

// The peak of the bytes allocated while a check runs, above what was held
// when it began, counted through the sanitizer's allocation hooks (every
// allocation is counted with its requested size, every release with the
// size the allocator gives for it).
class PeakMemory {
public:
    PeakMemory() {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
        Check(installed, "the allocation hooks can be installed");
        live() = 0;
        peak() = 0;
    }
    int64_t Peak() const { return peak(); }

private:
    static int64_t& live() {
        static int64_t bytes = 0;
        return bytes;
    }
    static int64_t& peak() {
        static int64_t bytes = 0;
        return bytes;
    }
    static void OnAllocate(const volatile void*, size_t size) {
        live() += static_cast<int64_t>(size);
        if (live() > peak()) {
            peak() = live();
        }
    }
    static void OnFree(const volatile void* pointer) {
        const void* block = const_cast<const void*>(pointer);
        if (block != nullptr && __sanitizer_get_ownership(block) != 0) {
            live() -= static_cast<int64_t>(__sanitizer_get_allocated_size(block));
        }
    }
    static void Check(bool condition, const char* what);
};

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

inline void PeakMemory::Check(bool condition, const char* what) {
    fuzz::Check(condition, what);
}

// The engine's memory for one input stayed within MemoryAllowance.
inline void CheckMemory(const PeakMemory& memory, uint64_t inputBytes) {
    if (memory.Peak() > 0 && static_cast<uint64_t>(memory.Peak()) > MemoryAllowance(inputBytes)) {
        std::fprintf(stderr, "peak %lld bytes for %llu bytes of input\n", static_cast<long long>(memory.Peak()),
                     static_cast<unsigned long long>(inputBytes));
        Fail("the engine's memory stays within a small multiple of its inputs");
    }
}

}  // namespace kanafix::fuzz
