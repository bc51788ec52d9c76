// Matching works on blocks: every kBlock-aligned block of the old table is
// entered in a hash index; the new table is looked up position by position,
// and a hit is verified and then extended backwards and forwards byte by
// byte. Every common run of at least 2 * kBlock - 1 bytes contains a whole
// aligned old block and is therefore found; extending the hit recovers the
// run's exact ends. A copy is never scanned again, so only the new bytes
// outside copies are looked up one by one, and the time is linear in the
// size of the tables.
#include "revise/table_delta.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace kanafix::revise {
namespace {

constexpr size_t kBlock = 16;
// A run pays for a copy when it is longer than the copy's 12 bytes, plus
// the header of the second insert when the copy splits an insert in two.
constexpr size_t kMinCopyBesideNoInsert = kCopyCost + 1;
constexpr size_t kMinCopyInsideInsert = kCopyCost + kInsertHeaderCost + 1;
constexpr uint32_t kEmptySlot = std::numeric_limits<uint32_t>::max();
// Blocks whose index slots are fetched ahead while the index is filled.
constexpr size_t kPrefetchDistance = 16;

// A hash of the kBlock bytes at p: two 8-byte words, multiplied and mixed.
// Any byte order gives a usable hash, as long as one host computes it.
uint64_t BlockHash(const uint8_t* p) {
    static_assert(kBlock == 16);
    uint64_t a = 0;
    uint64_t b = 0;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    uint64_t h = (a * 0x9E3779B97F4A7C15ULL) ^ (b * 0xC2B2AE3D27D4EB4FULL);
    h ^= h >> 29;
    return h;
}

inline void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 1);
#else
    (void)address;
#endif
}

// Number of equal bytes at the start of a and b, at most `limit`.
size_t ForwardMatch(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t n = 0;
    while (n + 8 <= limit) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) {
            break;
        }
        n += 8;
    }
    while (n < limit && a[n] == b[n]) {
        ++n;
    }
    return n;
}

class BlockIndex {
public:
    explicit BlockIndex(std::span<const uint8_t> table) {
        const size_t blocks = table.size() / kBlock;
        size_t slots = 1024;
        while (slots < blocks * 2) {
            slots *= 2;
        }
        shift_ = 64;
        for (size_t s = slots; s > 1; s /= 2) {
            --shift_;
        }
        slots_.assign(slots, kEmptySlot);
        // The slots are spread over a large table: compute the hashes first,
        // then fill the slots with each one fetched a few blocks ahead. The
        // first block with a given hash keeps its slot: for repeated content
        // any occurrence serves equally well.
        std::vector<uint32_t> slotOfBlock(blocks);
        for (size_t b = 0; b < blocks; ++b) {
            slotOfBlock[b] = static_cast<uint32_t>(SlotOf(BlockHash(table.data() + b * kBlock)));
        }
        for (size_t b = 0; b < blocks; ++b) {
            if (b + kPrefetchDistance < blocks) {
                Prefetch(&slots_[slotOfBlock[b + kPrefetchDistance]]);
            }
            uint32_t& slot = slots_[slotOfBlock[b]];
            if (slot == kEmptySlot) {
                slot = static_cast<uint32_t>(b * kBlock);
            }
        }
    }

    uint32_t Find(const uint8_t* block) const { return slots_[SlotOf(BlockHash(block))]; }

private:
    size_t SlotOf(uint64_t hash) const { return static_cast<size_t>(hash >> shift_); }

    std::vector<uint32_t> slots_;
    int shift_ = 54;
};

// Turns the uncovered range [begin, end) of the new table into inserts. Zero
// bytes need no insert (the engine's buffer starts zero-filled): a zero run
// at either end of the range is left out, one inside is left out when it is
// longer than the header of the extra insert that skipping it makes.
void AddInserts(std::span<const uint8_t> table, size_t begin, size_t end,
                std::vector<DeltaInsert>& inserts) {
    size_t position = begin;
    while (position < end) {
        while (position < end && table[position] == 0) {
            ++position;
        }
        if (position == end) {
            return;
        }
        const size_t start = position;
        size_t dataEnd = position;  // one past the last non-zero byte taken
        while (position < end) {
            if (table[position] != 0) {
                dataEnd = ++position;
                continue;
            }
            size_t zeros = position;
            while (zeros < end && table[zeros] == 0) {
                ++zeros;
            }
            if (zeros == end || zeros - position > kInsertHeaderCost) {
                position = zeros;
                break;
            }
            position = zeros;
        }
        inserts.push_back(
            {static_cast<uint32_t>(start), static_cast<uint32_t>(dataEnd - start)});
    }
}

}  // namespace

uint64_t TableDelta::EncodedSize() const {
    uint64_t size = 8 + uint64_t{kCopyCost} * copies.size();
    for (const DeltaInsert& insert : inserts) {
        size += kInsertHeaderCost + uint64_t{insert.length};
    }
    return size;
}

TableDelta FindTableDelta(std::span<const uint8_t> oldTable, std::span<const uint8_t> newTable) {
    TableDelta delta;
    const size_t oldSize = oldTable.size();
    const size_t newSize = newTable.size();
    size_t uncovered = 0;  // start of the new bytes no copy covers yet

    if (oldSize >= kBlock && newSize >= kBlock) {
        const BlockIndex index(oldTable);
        const uint8_t* oldBytes = oldTable.data();
        const uint8_t* newBytes = newTable.data();

        size_t n = 0;
        while (n + kBlock <= newSize) {
            const uint32_t p = index.Find(newBytes + n);
            if (p != kEmptySlot && std::memcmp(oldBytes + p, newBytes + n, kBlock) == 0) {
                size_t back = 0;
                while (back < n - uncovered && back < p &&
                       oldBytes[p - back - 1] == newBytes[n - back - 1]) {
                    ++back;
                }
                const size_t forward =
                    kBlock + ForwardMatch(oldBytes + p + kBlock, newBytes + n + kBlock,
                                          std::min(oldSize - p, newSize - n) - kBlock);
                const size_t target = n - back;
                const bool splitsInsert = target > uncovered && n + forward < newSize;
                if (back + forward >=
                    (splitsInsert ? kMinCopyInsideInsert : kMinCopyBesideNoInsert)) {
                    AddInserts(newTable, uncovered, target, delta.inserts);
                    delta.copies.push_back({static_cast<uint32_t>(p - back),
                                            static_cast<uint32_t>(back + forward),
                                            static_cast<uint32_t>(target)});
                    n += forward;
                    uncovered = n;
                    continue;
                }
            }
            ++n;
        }
    }
    AddInserts(newTable, uncovered, newSize, delta.inserts);
    return delta;
}

}  // namespace kanafix::revise
