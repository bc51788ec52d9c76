// Word sums over byte runs whose end may lie past the bytes that exist.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kanafix::revise {

// The OpenType checksum of `length` bytes at `start` raised to a multiple of
// 4, where only the first `available` bytes exist: the bytes past them count
// as zero and are never read.
uint32_t PaddedChecksum(const uint8_t* start, size_t available, uint64_t length);

// The value of the final partial word of `size` bytes (the one to three
// bytes after the last whole word as its high-order bytes), 0 when `size` is
// a multiple of 4.
uint32_t FinalPartialWord(const uint8_t* start, size_t size);

}  // namespace kanafix::revise
