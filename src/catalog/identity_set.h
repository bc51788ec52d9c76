// A set of file identities in one flat table. A walk adds the identity of
// every folder it enters, once by the walker that opens it and once by the
// searching thread that reads it; a set of linked nodes spent more on its
// allocations and cache misses than the walk spent listing the folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file_types.h"

namespace kanafix::catalog {

class IdentitySet {
public:
    // The identity's mixed bits: the table takes its slot from the high bits;
    // the low ones stay free to spread identities over several sets.
    static uint64_t Mix(const platform::FileIdentity& identity);

    // Adds `identity`; true when it was not in the set yet.
    bool Insert(const platform::FileIdentity& identity);
    size_t Size() const { return size_; }

private:
    void Grow();
    // The slot holding `identity`, or the empty one it would take.
    platform::FileIdentity& SlotFor(const platform::FileIdentity& identity);

    // Linear probing in a power-of-two table at most half full; an empty
    // slot holds the identity {0, 0}, which `holdsZero_` stands for.
    std::vector<platform::FileIdentity> slots_;
    unsigned slotBits_ = 0;
    size_t size_ = 0;
    bool holdsZero_ = false;
};

}  // namespace kanafix::catalog
