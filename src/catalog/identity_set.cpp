/*
 * Keeps identities in an open-addressed table that only grows: Insert makes room first, then
 * SlotFor probes from the high bits of Mix to a match or a free slot.
 */
#include "catalog/identity_set.h"

#include <utility>

namespace kanafix::catalog {
namespace {

bool IsEmptySlot(const platform::FileIdentity& identity) {
    return identity.device == 0 && identity.index == 0;
}

}  // namespace

uint64_t IdentitySet::Mix(const platform::FileIdentity& identity) {
    // Multiplying by odd constants keeps consecutive file numbers apart in
    // the high bits and lets every bit of the device count.
    return (identity.index ^ (identity.device * 0xC2B2AE3D27D4EB4FULL)) * 0x9E3779B97F4A7C15ULL;
}

bool IdentitySet::Insert(const platform::FileIdentity& identity) {
    if (IsEmptySlot(identity)) {
        // {0, 0} takes no slot but still counts in size_.
        const bool added = !holdsZero_;
        holdsZero_ = true;
        size_ += added ? 1 : 0;
        return added;
    }
    // Must come before SlotFor, whose shift would be 64 bits with no table yet. With 256 slots,
    // size_ 128 triggers growth, since 129 * 2 > 256.
    if ((size_ + 1) * 2 > slots_.size()) {
        Grow();
    }
    platform::FileIdentity& slot = SlotFor(identity);
    if (!IsEmptySlot(slot)) {
        return false;
    }
    slot = identity;
    ++size_;
    return true;
}

platform::FileIdentity& IdentitySet::SlotFor(const platform::FileIdentity& identity) {
    const size_t mask = slots_.size() - 1;
    size_t slot = static_cast<size_t>(Mix(identity) >> (64 - slotBits_));
    // Ends because at least half the slots are empty.
    while (!IsEmptySlot(slots_[slot]) && slots_[slot] != identity) {
        slot = (slot + 1) & mask;
    }
    return slots_[slot];
}

void IdentitySet::Grow() {
    std::vector<platform::FileIdentity> old = std::move(slots_);
    slotBits_ = slotBits_ == 0 ? 8 : slotBits_ + 1;
    slots_.assign(size_t{1} << slotBits_, platform::FileIdentity{});
    for (const platform::FileIdentity& identity : old) {
        if (!IsEmptySlot(identity)) {
            // Positions depend on slotBits_, so each identity is placed afresh; size_ stays as it
            // was.
            SlotFor(identity) = identity;
        }
    }
}

}  // namespace kanafix::catalog
