// The system's crypto service against published vectors, the same on every
// backend: SHA-256 of the longer standard test messages (two blocks, a
// million bytes), and the published deterministic ECDSA P-256 / SHA-256
// examples (their key and r‖s), which no signing tool of ours made; then r
// or s at the edges of their range and points that are no key.
#include "platform/crypto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/hex_bytes.h"

namespace kanafix::platform {
namespace {

using testing::Hex;

template <size_t N>
std::array<uint8_t, N> HexArray(std::string_view hex) {
    const std::vector<uint8_t> bytes = Hex(hex);
    std::array<uint8_t, N> out{};
    EXPECT_EQ(bytes.size(), N);
    std::copy_n(bytes.begin(), std::min(N, bytes.size()), out.begin());
    return out;
}

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(CryptoVectorsTest, Sha256OfTheLongerStandardMessages) {
    const std::string million(1000000, 'a');
    const struct {
        std::string_view message;
        std::string_view digest;
    } cases[] = {
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        Sha256Digest digest{};
        ASSERT_TRUE(Sha256Of(Bytes(c.message), digest));
        EXPECT_EQ(digest, HexArray<kSha256Size>(c.digest)) << "message of " << c.message.size() << " bytes";
    }
}

// The public point of the published examples' P-256 key, and their
// signatures of "sample" and "test" with SHA-256.
const P256PublicKey kPoint = HexArray<64>(
    "60fed4ba255a9d31c961eb74c6356d68c049b8923b61fa6ce669622e60f29fb6"
    "7903fe1008b8bc99a41ae9e95628bc64f2f1b20c2d7e9f5177a3c294d4462299");
const P256Signature kSampleSignature = HexArray<64>(
    "efd48b2aacb6a8fd1140dd9cd45e81d69d2c877b56aaf991c34d0ea84eaf3716"
    "f7cb1c942d657c41d436c7a1b6e29f65f3e900dbb9aff4064dc4ab2f843acda8");
const P256Signature kTestSignature = HexArray<64>(
    "f1abb023518351cd71d881567b1ea663ed3efcf6c5132b354f28d3b0b7d38367"
    "019f4113742a2b14bd25926b49c649155f267e60d3814b4c0cc84250e46f0083");

TEST(CryptoVectorsTest, PublishedSignaturesHoldForTheirOwnMessageOnly) {
    EXPECT_EQ(VerifyP256Sha256(Bytes("sample"), kSampleSignature, kPoint), SignatureCheck::Good);
    EXPECT_EQ(VerifyP256Sha256(Bytes("test"), kTestSignature, kPoint), SignatureCheck::Good);
    EXPECT_EQ(VerifyP256Sha256(Bytes("test"), kSampleSignature, kPoint), SignatureCheck::Bad);
    EXPECT_EQ(VerifyP256Sha256(Bytes("sample"), kTestSignature, kPoint), SignatureCheck::Bad);
}

TEST(CryptoVectorsTest, ROrSOutsideOneToTheOrderIsRefused) {
    // 0 and the group order n are no r or s.
    const std::string_view values[] = {
        "0000000000000000000000000000000000000000000000000000000000000000",
        "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551",
    };
    for (std::string_view value : values) {
        const std::vector<uint8_t> bytes = Hex(value);
        for (size_t half : {0, 32}) {
            P256Signature signature = kSampleSignature;
            std::copy(bytes.begin(), bytes.end(), signature.begin() + half);
            EXPECT_EQ(VerifyP256Sha256(Bytes("sample"), signature, kPoint), SignatureCheck::Bad)
                << (half == 0 ? "r = " : "s = ") << value;
        }
    }
}

TEST(CryptoVectorsTest, PointsThatAreNoKeyAreRefused) {
    // (1, 1) is not on the curve; (0, 0) is no point of it either.
    const P256PublicKey points[] = {
        HexArray<64>("0000000000000000000000000000000000000000000000000000000000000001"
                     "0000000000000000000000000000000000000000000000000000000000000001"),
        P256PublicKey{},
    };
    for (const P256PublicKey& point : points) {
        EXPECT_EQ(VerifyP256Sha256(Bytes("sample"), kSampleSignature, point), SignatureCheck::Bad);
    }
}

}  // namespace
}  // namespace kanafix::platform
