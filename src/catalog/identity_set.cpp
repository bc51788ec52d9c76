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
        const bool added = !holdsZero_;
        holdsZero_ = true;
        size_ += added ? 1 : 0;
        return added;
    }
    if ((size_ + 1) * 2 > slots_.size()) {
        Grow();
    }
    const size_t mask = slots_.size() - 1;
    for (size_t slot = static_cast<size_t>(Mix(identity) >> (64 - slotBits_));; slot = (slot + 1) & mask) {
        if (IsEmptySlot(slots_[slot])) {
            slots_[slot] = identity;
            ++size_;
            return true;
        }
        if (slots_[slot] == identity) {
            return false;
        }
    }
}

void IdentitySet::Grow() {
    std::vector<platform::FileIdentity> old = std::move(slots_);
    slotBits_ = slotBits_ == 0 ? 8 : slotBits_ + 1;
    slots_.assign(size_t{1} << slotBits_, platform::FileIdentity{});
    const size_t mask = slots_.size() - 1;
    for (const platform::FileIdentity& identity : old) {
        if (IsEmptySlot(identity)) {
            continue;
        }
        size_t slot = static_cast<size_t>(Mix(identity) >> (64 - slotBits_));
        while (!IsEmptySlot(slots_[slot])) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = identity;
    }
}

}  // namespace kanafix::catalog
