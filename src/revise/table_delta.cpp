// Matching works on blocks: every kBlock-aligned block of the old table is
// entered in a hash index; a rolling hash over the new table looks up every
// position, and a hit is verified and then extended backwards and forwards
// byte by byte. Every common run of at least 2 * kBlock - 1 bytes contains a
// whole aligned old block and is therefore found; extending the hit recovers
// the run's exact ends. Each new position is hashed once and a copy is never
// scanned again, so the time is linear in the size of the tables.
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
constexpr uint64_t kHashBase = 0x100000001B3ULL;
constexpr uint32_t kEmptySlot = std::numeric_limits<uint32_t>::max();

uint64_t BlockHash(const uint8_t* p) {
    uint64_t h = 0;
    for (size_t i = 0; i < kBlock; ++i) {
        h = h * kHashBase + p[i];
    }
    return h;
}

// kHashBase^(kBlock - 1): the weight of the byte that leaves the window.
uint64_t OutgoingWeight() {
    uint64_t w = 1;
    for (size_t i = 1; i < kBlock; ++i) {
        w *= kHashBase;
    }
    return w;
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
        // The first block with a given hash keeps its slot: for repeated
        // content any occurrence serves equally well.
        for (size_t b = 0; b < blocks; ++b) {
            const size_t position = b * kBlock;
            uint32_t& slot = slots_[SlotOf(BlockHash(table.data() + position))];
            if (slot == kEmptySlot) {
                slot = static_cast<uint32_t>(position);
            }
        }
    }

    uint32_t Find(uint64_t hash) const { return slots_[SlotOf(hash)]; }

private:
    size_t SlotOf(uint64_t hash) const {
        return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ULL) >> shift_);
    }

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
        const uint64_t outgoing = OutgoingWeight();
        const uint8_t* oldBytes = oldTable.data();
        const uint8_t* newBytes = newTable.data();

        size_t n = 0;
        uint64_t hash = BlockHash(newBytes);
        while (n + kBlock <= newSize) {
            const uint32_t p = index.Find(hash);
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
                    if (n + kBlock <= newSize) {
                        hash = BlockHash(newBytes + n);
                    }
                    continue;
                }
            }
            if (n + kBlock < newSize) {
                hash = (hash - outgoing * newBytes[n]) * kHashBase + newBytes[n + kBlock];
            }
            ++n;
        }
    }
    AddInserts(newTable, uncovered, newSize, delta.inserts);
    return delta;
}

}  // namespace kanafix::revise
