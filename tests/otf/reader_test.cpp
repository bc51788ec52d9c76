/*
 * Checks Reader, which takes big-endian fields from a span of bytes, moves on past what it read
 * and keeps the first failure for good. Reads report success by their return value, so a caller
 * may test each one or look at the fault at the end. The tests cover plain reads, what a failure
 * does to later calls, positions near the 64-bit limit and faults that callers record themselves.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "otf/reader.h"

namespace kanafix::otf {
namespace {

TEST(ReaderTest, ReadsBigEndianFieldsAndMovesOn) {
    const std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                        'h',  'e',  'a',  'd',  0xFF};
    Reader reader(bytes);
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint8_t tag[4] = {};
    EXPECT_TRUE(reader.U8(u8));
    EXPECT_TRUE(reader.U16(u16));
    EXPECT_TRUE(reader.U32(u32));
    EXPECT_TRUE(reader.Tag(tag));
    EXPECT_EQ(u8, 0x01);
    EXPECT_EQ(u16, 0x0203);
    EXPECT_EQ(u32, 0x04050607u);
    EXPECT_EQ(std::string(tag, tag + 4), "head");
    // 1 + 2 + 4 + 4 bytes are read, which leaves the final 0xFF. Unread bytes are no failure, so
    // Ok() still holds.
    EXPECT_EQ(reader.offset(), 11u);
    EXPECT_EQ(reader.remaining(), 1u);
    EXPECT_TRUE(reader.Ok());
}

// The first failing check is kept, with where it looked; every later read
// fails and leaves its value alone, even one that would fit.
TEST(ReaderTest, KeepsTheFirstFailureAndRefusesEverythingAfter) {
    const std::vector<uint8_t> bytes = {0x12, 0x34, 0x56};
    Reader reader(bytes);
    uint16_t u16 = 0;
    uint32_t u32 = 0xAAAAAAAA;
    EXPECT_TRUE(reader.U16(u16));
    // Four bytes are wanted at offset 2 and one is left. The reported offset is where the failed
    // read began, not the end of the data.
    EXPECT_FALSE(reader.U32(u32));
    EXPECT_EQ(u32, 0xAAAAAAAAu);
    EXPECT_EQ(reader.fault(), Fault::PastEnd);
    EXPECT_EQ(reader.faultOffset(), 2u);
    uint8_t u8 = 0x77;
    EXPECT_FALSE(reader.U8(u8));
    EXPECT_EQ(u8, 0x77);
    // Fail returns false even when it does not replace the fault, so a caller can return its
    // result directly.
    EXPECT_FALSE(reader.Fail(Fault::BadTag));
    EXPECT_EQ(reader.fault(), Fault::PastEnd);
}

// Offsets and counts near 2^64 cannot wrap into the bytes.
TEST(ReaderTest, SkipSeekAndSubSpansNeverOverflow) {
    const std::vector<uint8_t> bytes(16, 0xAB);
    struct Case {
        uint64_t offset;
        uint64_t count;
        bool fits;
    };
    // An empty range may start at 16, the very end, but not at 17. In the last case 8 + (2^64 - 8)
    // wraps to 0, so a check that adds first would let it through.
    const Case cases[] = {
        {0, 16, true},       {16, 0, true},          {15, 1, true},
        {15, 2, false},      {17, 0, false},         {0, UINT64_MAX, false},
        {UINT64_MAX, 1, false}, {UINT64_MAX, 0, false}, {8, UINT64_MAX - 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset << " + " << c.count);
        Reader at(bytes);
        std::span<const uint8_t> out;
        EXPECT_EQ(at.BytesAt(c.offset, c.count, out), c.fits);
        if (c.fits) {
            EXPECT_EQ(out.size(), c.count);
            EXPECT_EQ(out.data(), bytes.data() + c.offset);
        }
        // BytesAt looks at an absolute offset and leaves the reading position alone, whether it
        // succeeds or not.
        EXPECT_EQ(at.offset(), 0u);

        Reader moving(bytes);
        EXPECT_EQ(moving.Seek(c.offset) && moving.Bytes(c.count, out), c.fits);
        // A new reader is needed for each route because a failure sticks. From position 0,
        // skipping twice must give the same answer as seeking and reading.
        Reader skipping(bytes);
        EXPECT_EQ(skipping.Skip(c.offset) && skipping.Skip(c.count), c.fits);
        if (!c.fits) {
            EXPECT_EQ(skipping.fault(), Fault::PastEnd);
        }
    }
}

TEST(ReaderTest, CallersRecordTheirOwnChecks) {
    const std::vector<uint8_t> bytes(8, 0);
    Reader reader(bytes);
    reader.Skip(4);
    EXPECT_FALSE(reader.Fail(Fault::Misaligned));
    EXPECT_EQ(reader.fault(), Fault::Misaligned);
    EXPECT_EQ(reader.faultOffset(), 4u);
    EXPECT_FALSE(reader.Skip(1));
    // Going back to the start does not clear the fault, though offset 0 is within the bytes.
    EXPECT_FALSE(reader.Seek(0));
}

}  // namespace
}  // namespace kanafix::otf
