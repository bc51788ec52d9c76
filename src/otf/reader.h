// A reading cursor over bytes read from a file. Every read is checked
// against the end, with arithmetic that cannot overflow; the first check
// that fails is kept with its reason and offset, and every later read fails
// too, so a parser may read several fields and test once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "otf/fault.h"

namespace kanafix::otf {

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Big-endian reads at the cursor, which then moves past them. False
    // (value left unchanged) when the bytes are not all there or a check
    // failed before.
    bool U8(uint8_t& value);
    bool U16(uint16_t& value);
    bool U32(uint32_t& value);
    bool Tag(uint8_t (&tag)[4]);

    // Moves the cursor `count` bytes on.
    bool Skip(uint64_t count);
    // Puts the cursor at `offset` (the end itself is allowed).
    bool Seek(uint64_t offset);
    // The next `count` bytes, moving past them.
    bool Bytes(uint64_t count, std::span<const uint8_t>& out);
    // `count` bytes at `offset`, leaving the cursor where it is.
    bool BytesAt(uint64_t offset, uint64_t count, std::span<const uint8_t>& out);

    // Records a failed check of the caller's own at the cursor; only the
    // first failure is kept. Always false, so `return reader.Fail(...)`.
    bool Fail(Fault fault);
    bool Fail(Fault fault, uint64_t offset);

    bool Ok() const { return fault_ == Fault::None; }
    Fault fault() const { return fault_; }
    // Where the first failing check looked.
    uint64_t faultOffset() const { return faultOffset_; }
    size_t offset() const { return offset_; }
    size_t remaining() const { return bytes_.size() - offset_; }
    size_t size() const { return bytes_.size(); }

private:
    // The next `count` bytes, or null (recording the fault).
    const uint8_t* Take(uint64_t count);

    std::span<const uint8_t> bytes_;
    size_t offset_ = 0;
    Fault fault_ = Fault::None;
    uint64_t faultOffset_ = 0;
};

}  // namespace kanafix::otf
