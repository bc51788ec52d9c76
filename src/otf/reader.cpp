/*
 * Reads big-endian values from a byte span without passing its end. The typed reads, Skip and
 * Bytes go through Take, which checks the range and moves the cursor; Seek and BytesAt check their
 * own offsets. Once Fail has recorded a fault, all of these refuse, so the fault and its offset
 * keep describing the first cause.
 */
#include "otf/reader.h"

#include <cstring>

#include "otf/bounds.h"

namespace kanafix::otf {

const uint8_t* Reader::Take(uint64_t count) {
    if (!Ok()) {
        return nullptr;
    }
    // Tested before the cursor moves: with 10 bytes and the cursor at 8, U32 fails, the cursor
    // stays at 8 and faultOffset_ becomes 8.
    if (!RangeFits(bytes_.size(), offset_, count)) {
        Fail(Fault::PastEnd);
        return nullptr;
    }
    const uint8_t* start = bytes_.data() + offset_;
    offset_ += static_cast<size_t>(count);
    return start;
}

bool Reader::U8(uint8_t& value) {
    const uint8_t* p = Take(1);
    if (p == nullptr) {
        return false;
    }
    value = p[0];
    return true;
}

bool Reader::U16(uint16_t& value) {
    const uint8_t* p = Take(2);
    if (p == nullptr) {
        return false;
    }
    value = static_cast<uint16_t>((p[0] << 8) | p[1]);
    return true;
}

bool Reader::U32(uint32_t& value) {
    const uint8_t* p = Take(4);
    if (p == nullptr) {
        return false;
    }
    // Each byte is widened to unsigned first; as an int, a byte of 0x80 or more shifted by 24
    // would reach the sign bit.
    value = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
    return true;
}

bool Reader::Tag(uint8_t (&tag)[4]) {
    const uint8_t* p = Take(4);
    if (p == nullptr) {
        return false;
    }
    std::memcpy(tag, p, 4);
    return true;
}

bool Reader::Skip(uint64_t count) {
    return Take(count) != nullptr;
}

bool Reader::Seek(uint64_t offset) {
    if (!Ok()) {
        return false;
    }
    if (offset > bytes_.size()) {
        return Fail(Fault::PastEnd, offset);
    }
    offset_ = static_cast<size_t>(offset);
    return true;
}

bool Reader::Bytes(uint64_t count, std::span<const uint8_t>& out) {
    const uint8_t* p = Take(count);
    if (p == nullptr) {
        return false;
    }
    out = {p, static_cast<size_t>(count)};
    return true;
}

bool Reader::BytesAt(uint64_t offset, uint64_t count, std::span<const uint8_t>& out) {
    if (!Ok()) {
        return false;
    }
    if (!RangeFits(bytes_.size(), offset, count)) {
        // Records the offset asked for, since the cursor played no part in this check.
        return Fail(Fault::PastEnd, offset);
    }
    out = bytes_.subspan(static_cast<size_t>(offset), static_cast<size_t>(count));
    return true;
}

bool Reader::Fail(Fault fault) {
    return Fail(fault, offset_);
}

bool Reader::Fail(Fault fault, uint64_t offset) {
    if (Ok()) {
        fault_ = fault;
        faultOffset_ = offset;
    }
    return false;
}

}  // namespace kanafix::otf
