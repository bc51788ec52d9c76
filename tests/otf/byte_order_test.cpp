/*
 * Checks the helpers that move numbers between big-endian font bytes and host integers, sum tables
 * as 32-bit words, round lengths to four, turn tags into text and test ranges. The inputs are
 * small literal arrays with results worked out by hand, so the tests share no state and can run in
 * any order. Some helpers are also checked against one another, such as WriteU32 against ReadU32.
 */
#include "otf/byte_order.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "otf/bounds.h"

namespace kanafix::otf {
namespace {

TEST(SwapCopyTest, ReadsBigEndianFieldsIntoHostNumbers) {
    const uint8_t fixed[] = {0x00, 0x01, 0x00, 0x00};
    uint32_t value32 = 0;
    // The last argument is the size in bytes; sizes 4, 2 and 1 are tried here, and a single byte
    // has no order to change.
    SwapCopy(&value32, fixed, 4);
    EXPECT_EQ(value32, 0x00010000u);  // 1.0 in 16.16

    const uint8_t pair[] = {0x01, 0x02};
    uint16_t value16 = 0;
    SwapCopy(&value16, pair, 2);
    EXPECT_EQ(value16, 0x0102);

    const uint8_t one = 0xAB;
    uint8_t copied = 0;
    SwapCopy(&copied, &one, 1);
    EXPECT_EQ(copied, 0xAB);
}

TEST(SwapCopyTest, WritesHostNumbersAsBigEndianBytes) {
    uint8_t out[4] = {};
    const uint32_t value = 0x11223344;
    SwapCopy(out, &value, 4);
    const uint8_t expected[] = {0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(std::memcmp(out, expected, 4), 0);

    WriteU16(out, 0xBEEF);
    EXPECT_EQ(out[0], 0xBE);
    EXPECT_EQ(out[1], 0xEF);
    WriteU32(out, 0xCAFEF00D);
    // The bytes are now CA FE F0 0D, so reading two of them from out + 2 gives 0xF00D.
    EXPECT_EQ(ReadU32(out), 0xCAFEF00Du);
    EXPECT_EQ(ReadU16(out + 2), 0xF00D);
}

TEST(SwapCopyTest, ReversesInPlaceOnThisLittleEndianHostAndHandlesTwelveBytes) {
    uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44};
    uint32_t asNumber = 0;
    std::memcpy(&asNumber, bytes, 4);
    // Source and destination are the same four bytes, so the swap must not overwrite a byte it
    // still has to read. A little-endian host sees 0x44332211 before the call and 0x11223344 after
    // it.
    SwapCopy(bytes, bytes, 4);
    // The bytes now hold the host form of the stored number.
    uint32_t host = 0;
    std::memcpy(&host, bytes, 4);
    EXPECT_EQ(host, 0x11223344u);
    if constexpr (std::endian::native == std::endian::little) {
        const uint8_t reversed[] = {0x44, 0x33, 0x22, 0x11};
        EXPECT_EQ(std::memcmp(bytes, reversed, 4), 0);
    }

    uint8_t twelve[12];
    for (int i = 0; i < 12; ++i) {
        twelve[i] = static_cast<uint8_t>(i);
    }
    uint8_t out[12] = {};
    // Twelve bytes fit none of the integer sizes used above. Swapping is its own inverse, so a
    // second call must restore the input.
    SwapCopy(out, twelve, 12);
    uint8_t back[12] = {};
    SwapCopy(back, out, 12);
    EXPECT_EQ(std::memcmp(back, twelve, 12), 0);
}

struct ChecksumCase {
    const char* what;
    std::vector<uint8_t> bytes;  // padded to a multiple of 4 where needed
    uint32_t length;
    uint32_t expected;
};

TEST(TableChecksumTest, SumsBigEndianWords) {
    const ChecksumCase cases[] = {
        {"empty", {}, 0, 0},
        {"one word", {0x12, 0x34, 0x56, 0x78}, 4, 0x12345678},
        {"fifth byte is the top of the second word",
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x00, 0x00}, 5, 0x06020304},
        {"wraps modulo 2^32", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x02}, 8, 1},
        {"padding bytes enter the sum", {0x00, 0x00, 0x00, 0x01, 0xAA, 0xBB, 0xCC, 0xDD}, 6,
         0xAABBCCDE},
    };
    // Length 5 gives 0x01020304 + 0x05000000 = 0x06020304. Length 6 rounds up to two words, so all
    // of 0xAABBCCDD is added to 1.
    for (const ChecksumCase& c : cases) {
        EXPECT_EQ(TableChecksum(c.bytes.data(), c.length), c.expected) << c.what;
    }
}

// Bytes past the available ones count as zero and are never read (the
// buffers hold exactly the available bytes, so a read past them is caught
// under AddressSanitizer).
TEST(PaddedChecksumTest, MissingPaddingCountsAsZero) {
    const std::vector<uint8_t> five = {0x01, 0x02, 0x03, 0x04, 0x05};
    // The arguments are the data, the number of bytes that exist and the table length. With 5 and
    // 5, the second word is 05 followed by three assumed zeros.
    EXPECT_EQ(PaddedChecksum(five.data(), five.size(), 5), 0x06020304u);
    EXPECT_EQ(PaddedChecksum(five), 0x06020304u);
    EXPECT_EQ(PaddedChecksum(five.data(), 4, 5), 0x01020304u) << "only four bytes exist";
    EXPECT_EQ(PaddedChecksum(five.data(), five.size(), 2), 0x01020304u) << "the padding of 2 bytes is read";
    EXPECT_EQ(PaddedChecksum(five.data(), five.size(), 0), 0u);
    const std::vector<uint8_t> padded = {0x01, 0x02, 0x03, 0x04, 0x05, 0xAA, 0xBB, 0xCC};
    EXPECT_EQ(PaddedChecksum(padded.data(), padded.size(), 5), TableChecksum(padded.data(), 5))
        << "present padding enters the sum, as in the table checksum";
    EXPECT_EQ(FinalPartialWord(five.data(), 5), 0x05000000u);
    EXPECT_EQ(FinalPartialWord(five.data(), 4), 0u);
}

TEST(WholeWordSumTest, LeavesOutAFinalPartialWord) {
    const uint8_t bytes[] = {0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x07, 0xFF, 0xFF};
    // The words 5 and 7 add up to 12 and the trailing FF FF is dropped; three bytes hold no whole
    // word, hence 0 below.
    EXPECT_EQ(WholeWordSum(bytes, sizeof bytes), 12u);
    EXPECT_EQ(WholeWordSum(bytes, 3), 0u);
}

TEST(RoundUp4Test, RoundsToTheNextMultipleOfFour) {
    // 0x7FFFFFFC is the largest multiple of four in an int32_t and must come back unchanged;
    // anything above it would round to a value that does not fit.
    const int32_t cases[][2] = {{0, 0}, {1, 4}, {3, 4}, {4, 4}, {5, 8}, {0x7FFFFFFC, 0x7FFFFFFC}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundUp4(c[0]), c[1]) << c[0];
    }
}

TEST(TagTextTest, IsTheFourBytesAndAZeroComparedExactly) {
    const uint8_t cff[] = {'C', 'F', 'F', ' '};
    char text[kTagTextSize];
    MakeTagText(text, cff);
    EXPECT_EQ(text[4], '\0');
    EXPECT_TRUE(TagTextEquals(text, "CFF "));
    // The trailing space belongs to the tag, so the three-letter text is a different tag.
    EXPECT_FALSE(TagTextEquals(text, "CFF"));
    EXPECT_FALSE(TagTextEquals(text, "cff "));

    const uint8_t head[] = {'H', 'e', 'a', 'd'};
    MakeTagText(text, head);
    EXPECT_FALSE(TagTextEquals(text, "head"));
}

TEST(RangeFitsTest, NeverOverflows) {
    EXPECT_TRUE(RangeFits(10, 0, 10));
    EXPECT_TRUE(RangeFits(10, 10, 0));
    EXPECT_FALSE(RangeFits(10, 11, 0));
    EXPECT_FALSE(RangeFits(10, 6, 5));
    // A plain 64-bit sum would wrap here: 4 + UINT64_MAX is 3, and UINT64_MAX + 2 in the next
    // check is 1, both of which look smaller than 10.
    EXPECT_FALSE(RangeFits(10, 4, UINT64_MAX));
    EXPECT_FALSE(RangeFits(10, UINT64_MAX, 2));
}

}  // namespace
}  // namespace kanafix::otf
