#include <gtest/gtest.h>

#include <cstdint>

#include "catalog/identity_set.h"

namespace kanafix::catalog {
namespace {

using platform::FileIdentity;

// Folders of a walk: runs of consecutive file numbers on a few devices,
// every one added once and refused the second time, across the table's
// growth; identities that differ only in their device are different.
TEST(IdentitySet, EachIdentityIsAddedOnceAcrossGrowth) {
    IdentitySet set;
    constexpr uint64_t kPerDevice = 5000;
    const uint64_t devices[] = {0, 2049, 2050, uint64_t{1} << 40};
    for (int pass = 0; pass < 2; ++pass) {
        for (const uint64_t device : devices) {
            for (uint64_t index = 0; index < kPerDevice; ++index) {
                ASSERT_EQ(set.Insert(FileIdentity{device, index}), pass == 0) << device << ":" << index;
            }
        }
        EXPECT_EQ(set.Size(), kPerDevice * std::size(devices));
    }
    // Numbers far apart, as on a large file system.
    EXPECT_TRUE(set.Insert(FileIdentity{2049, uint64_t{1} << 63}));
    EXPECT_FALSE(set.Insert(FileIdentity{2049, uint64_t{1} << 63}));
    EXPECT_TRUE(set.Insert(FileIdentity{2049, ~uint64_t{0}}));
}

}  // namespace
}  // namespace kanafix::catalog
