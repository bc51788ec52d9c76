// An owned block of bytes that is not cleared when it is made: the font
// images are filled completely by a read or by the assembly, so zero-filling
// them first would only cost time and page faults. A large block starts on a
// large-page boundary, so that the system can back it with large pages (a few faults instead of one per 4 KiB, which on some
// machines costs more than filling the block). A failed allocation is a
// status, never an abort.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include "platform/memory_hint.h"

namespace kanafix::revise {

// Frees a block made with the alignment it records.
struct AlignedDelete {
    size_t alignment = alignof(std::max_align_t);
    void operator()(uint8_t* block) const { ::operator delete[](block, std::align_val_t{alignment}); }
};

class ByteBuffer {
public:
    // From this size on a buffer is worth backing with large pages.
    static constexpr size_t kLargeBlock = size_t{4} << 20;
    static constexpr size_t kLargePage = size_t{2} << 20;

    ByteBuffer() = default;

    // Makes room for `size` bytes of unspecified content, replacing what the
    // buffer held. False (the buffer empty) when there is no memory.
    bool Allocate(size_t size) {
        Release();
        if (size == 0) {
            return true;
        }
        const bool large = size >= kLargeBlock;
        void* block = ::operator new[](size, std::align_val_t{large ? kLargePage : kSmallAlign},
                                       std::nothrow);
        if (block == nullptr) {
            return false;
        }
        bytes_.reset(static_cast<uint8_t*>(block));
        bytes_.get_deleter().alignment = large ? kLargePage : kSmallAlign;
        if (large) {
            platform::AdviseLargeBlock(block, size);
        }
        size_ = size;
        return true;
    }
    // Holds a copy of `bytes`; false (the buffer empty) without memory.
    bool CopyFrom(std::span<const uint8_t> bytes) {
        if (!Allocate(bytes.size())) {
            return false;
        }
        if (!bytes.empty()) {
            std::memcpy(bytes_.get(), bytes.data(), bytes.size());
        }
        return true;
    }
    void Release() {
        bytes_.reset();
        size_ = 0;
    }

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t* begin() { return bytes_.get(); }
    uint8_t* end() { return bytes_.get() + size_; }
    const uint8_t* begin() const { return bytes_.get(); }
    const uint8_t* end() const { return bytes_.get() + size_; }
    uint8_t& operator[](size_t i) { return bytes_.get()[i]; }
    uint8_t operator[](size_t i) const { return bytes_.get()[i]; }

    friend bool operator==(const ByteBuffer& buffer, std::span<const uint8_t> bytes) {
        return std::equal(buffer.begin(), buffer.end(), bytes.begin(), bytes.end());
    }

private:
    static constexpr size_t kSmallAlign = alignof(std::max_align_t);
    std::unique_ptr<uint8_t, AlignedDelete> bytes_;
    size_t size_ = 0;
};

}  // namespace kanafix::revise
