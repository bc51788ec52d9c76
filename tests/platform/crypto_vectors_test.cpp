// The system's crypto service against published vectors, the same on every
// backend: SHA-256 of the standard test messages, whole and in pieces;
// ECDSA P-256 with SHA-256 signatures whose key and (r, s) are the published
// deterministic-signature examples for that curve; a signature made by
// `openssl dgst -sha256 -sign` with the sample's key, checked from its PEM
// and DER files as a vendor's arrive; then the refusals of one changed bit
// in the message, r, s or the key, of r or s out of range, and of points
// that are no key.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto.h"
#include "platform/ecdsa_encoding.h"

namespace kanafix::platform {
namespace {

std::vector<uint8_t> Hex(std::string_view hex) {
    auto nibble = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    }
    return bytes;
}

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

TEST(CryptoVectorsTest, Sha256GivesThePublishedDigestsWholeAndInPieces) {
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
        const Sha256Digest expected = HexArray<kSha256Size>(c.digest);
        Sha256Digest whole{};
        ASSERT_TRUE(Sha256Of(Bytes(c.message), whole));
        EXPECT_EQ(whole, expected) << "message of " << c.message.size() << " bytes";

        // Pieces of 0, 1 and 63 bytes and the rest: block boundaries fall
        // inside pieces and between them.
        Sha256 pieces;
        std::span<const uint8_t> rest = Bytes(c.message);
        for (size_t size : {size_t{0}, size_t{1}, size_t{63}}) {
            const size_t taken = std::min(size, rest.size());
            pieces.Update(rest.first(taken));
            rest = rest.subspan(taken);
        }
        pieces.Update(rest);
        Sha256Digest pieced{};
        ASSERT_TRUE(pieces.Finish(pieced));
        EXPECT_EQ(pieced, expected) << "message of " << c.message.size() << " bytes, in pieces";
        // A finished hash is spent.
        EXPECT_FALSE(pieces.Finish(pieced));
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

TEST(CryptoVectorsTest, AnOpensslSignatureHoldsFromItsPemAndDerFiles) {
    // `openssl dgst -sha256 -sign samples/keys/sample-signing-key.pem` of
    // this message; its DER and the sample's PEM public key, as the files
    // of a signed host folder carry them.
    constexpr std::string_view kMessage = "kanafix-manifest test message\n";
    const std::vector<uint8_t> der = Hex(
        "30440220527b1e435c2c085a2687cb2935fba55116413398e134382d1f14d850ab5c01db"
        "02204063d117239e7f926b2bfedaa51c9fbb274c7e7583debd8deb2a0713e808ec02");
    constexpr std::string_view kSamplePem =
        "-----BEGIN PUBLIC KEY-----\n"
        "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE7gCRRMNF6J/B9fmcUUlTdz0DAaT8\n"
        "bDa45E31OagaM6kofkk3JTKUQKVDIQ6ap7JqACKQ3MVbpLuTmNALdeXIog==\n"
        "-----END PUBLIC KEY-----\n";
    P256PublicKey key{};
    P256Signature signature{};
    ASSERT_TRUE(PublicKeyFromPem(kSamplePem, key));
    ASSERT_TRUE(SignatureFromDer(der, signature));
    EXPECT_EQ(VerifyP256Sha256(Bytes(kMessage), signature, key), SignatureCheck::Good);
    // The other key does not vouch for it.
    EXPECT_EQ(VerifyP256Sha256(Bytes(kMessage), signature, kPoint), SignatureCheck::Bad);
}

TEST(CryptoVectorsTest, OneChangedBitAnywhereIsRefused) {
    const std::string message = "sample";
    // Bits of r (the first half) and of s (the second), at both ends of each.
    for (size_t bit : {0, 7, 255, 256, 300, 511}) {
        P256Signature signature = kSampleSignature;
        signature[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
        EXPECT_EQ(VerifyP256Sha256(Bytes(message), signature, kPoint), SignatureCheck::Bad) << "signature bit " << bit;
    }
    for (size_t bit : {size_t{0}, 8 * message.size() - 1}) {
        std::string changed = message;
        changed[bit / 8] = static_cast<char>(changed[bit / 8] ^ (0x80 >> (bit % 8)));
        EXPECT_EQ(VerifyP256Sha256(Bytes(changed), kSampleSignature, kPoint), SignatureCheck::Bad)
            << "message bit " << bit;
    }
    // A changed coordinate is another point, off the curve as good as always.
    for (size_t bit : {3, 260, 511}) {
        P256PublicKey point = kPoint;
        point[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
        EXPECT_EQ(VerifyP256Sha256(Bytes(message), kSampleSignature, point), SignatureCheck::Bad) << "key bit " << bit;
    }
}

TEST(CryptoVectorsTest, ROrSOutOfRangeIsRefused) {
    // 0, the group order n and all ones are no r or s.
    const std::string_view values[] = {
        "0000000000000000000000000000000000000000000000000000000000000000",
        "ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551",
        "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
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
#endif
