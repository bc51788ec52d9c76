// The CNG backend against published vectors: SHA-256 of the standard test
// messages, and ECDSA P-256 with SHA-256 signatures whose key and (r, s) are
// the deterministic-signature examples for that curve; then the refusals of
// one changed bit in the message, r, s or the key, of r or s out of range,
// and of a point off the curve.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/win32_crypto.h"

namespace kanafix::platform::win32 {
namespace {

template <size_t N>
std::array<uint8_t, N> FromHex(std::string_view hex) {
    std::array<uint8_t, N> bytes{};
    EXPECT_EQ(hex.size(), 2 * N);
    auto nibble = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
    for (size_t i = 0; i < N && 2 * i + 1 < hex.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
    }
    return bytes;
}

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(CngSha256, GivesThePublishedDigests) {
    const std::string million(1000000, 'a');
    const struct {
        std::string_view message;
        std::string_view digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        const std::optional<CngDigest> digest = CngSha256(Bytes(c.message));
        ASSERT_TRUE(digest.has_value());
        EXPECT_EQ(*digest, FromHex<32>(c.digest)) << "message of " << c.message.size() << " bytes";
    }
}

// The public point of the examples' P-256 key.
const std::array<uint8_t, 64> kPoint = FromHex<64>(
    "60fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6"
    "7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299");
const std::array<uint8_t, 64> kSampleSignature = FromHex<64>(
    "efd48b2aacb6a8fd1140dd9cd45e81d69d2c877b56aaf991c34d0ea84eaf3716"
    "f7cb1c942d657c41d436c7a1b6e29f65f3e900dbb9aff4064dc4ab2f843acda8");
const std::array<uint8_t, 64> kTestSignature = FromHex<64>(
    "f1abb023518351cd71d881567b1ea663ed3efcf6c5132b354f28d3b0b7d38367"
    "019f4113742a2b14bd25926b49c649155f267e60d3814b4c0cc84250e46f0083");

TEST(CngVerifyP256, AcceptsThePublishedSignatures) {
    EXPECT_EQ(CngVerifyP256(kPoint, kSampleSignature, Bytes("sample")), CngSignatureCheck::Valid);
    EXPECT_EQ(CngVerifyP256(kPoint, kTestSignature, Bytes("test")), CngSignatureCheck::Valid);
    // Each signature belongs to its own message only.
    EXPECT_EQ(CngVerifyP256(kPoint, kSampleSignature, Bytes("test")), CngSignatureCheck::Invalid);
}

TEST(CngVerifyP256, RefusesOneChangedBitAnywhere) {
    const std::string message = "sample";
    // Bits of r (first half), of s (second half) and in between.
    for (size_t bit : {0u, 7u, 255u, 256u, 300u, 511u}) {
        std::array<uint8_t, 64> signature = kSampleSignature;
        signature[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
        EXPECT_EQ(CngVerifyP256(kPoint, signature, Bytes(message)), CngSignatureCheck::Invalid) << "bit " << bit;
    }
    for (size_t bit : {size_t{0}, 8 * message.size() - 1}) {
        std::string changed = message;
        changed[bit / 8] = static_cast<char>(changed[bit / 8] ^ (0x80 >> (bit % 8)));
        EXPECT_EQ(CngVerifyP256(kPoint, kSampleSignature, Bytes(changed)), CngSignatureCheck::Invalid)
            << "bit " << bit;
    }
    // A changed coordinate is another point (off the curve, as good as
    // always): never a key this signature holds for.
    for (size_t bit : {3u, 260u, 511u}) {
        std::array<uint8_t, 64> point = kPoint;
        point[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
        EXPECT_NE(CngVerifyP256(point, kSampleSignature, Bytes(message)), CngSignatureCheck::Valid) << "bit " << bit;
    }
}

TEST(CngVerifyP256, RefusesROrSOutOfRange) {
    // 0, the group order n and all ones are no valid r or s.
    const std::array<uint8_t, 32> zero{};
    const std::array<uint8_t, 32> order =
        FromHex<32>("ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551");
    const std::array<uint8_t, 32> ones =
        FromHex<32>("ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff");
    for (const auto* value : {&zero, &order, &ones}) {
        for (size_t half : {0u, 32u}) {
            std::array<uint8_t, 64> signature = kSampleSignature;
            std::copy(value->begin(), value->end(), signature.begin() + half);
            EXPECT_EQ(CngVerifyP256(kPoint, signature, Bytes("sample")), CngSignatureCheck::Invalid)
                << (half == 0 ? "r" : "s") << " = " << static_cast<int>((*value)[31]);
        }
    }
}

TEST(CngVerifyP256, NamesAPointOffTheCurveABadKeyOrRefusesIt) {
    // (1, 1) is not on P-256; an all-zero point is no key either.
    const std::array<uint8_t, 64> offCurve = FromHex<64>(
        "0000000000000000000000000000000000000000000000000000000000000001"
        "0000000000000000000000000000000000000000000000000000000000000001");
    const std::array<uint8_t, 64> zero{};
    for (const auto* point : {&offCurve, &zero}) {
        const CngSignatureCheck check = CngVerifyP256(*point, kSampleSignature, Bytes("sample"));
        EXPECT_TRUE(check == CngSignatureCheck::BadKey || check == CngSignatureCheck::Invalid)
            << static_cast<int>(check);
    }
}

}  // namespace
}  // namespace kanafix::platform::win32
#endif
