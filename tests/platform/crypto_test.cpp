// The system's SHA-256 and ECDSA P-256 verification, on known values: a
// signature made by the usual command-line signing tool with the sample's
// test key verifies, and any change to message, signature or key does not.
#include "platform/crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ecdsa_encoding.h"
#include "support/hex_bytes.h"

namespace kanafix::platform {
namespace {

using testing::Hex;

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string HexOf(const Sha256Digest& digest) {
    std::string text;
    for (uint8_t b : digest) {
        text += "0123456789abcdef"[b >> 4];
        text += "0123456789abcdef"[b & 15];
    }
    return text;
}

constexpr std::string_view kSamplePem =
    "-----BEGIN PUBLIC KEY-----\n"
    "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE7gCRRMNF6J/B9fmcUUlTdz0DAaT8\n"
    "bDa45E31OagaM6kofkk3JTKUQKVDIQ6ap7JqACKQ3MVbpLuTmNALdeXIog==\n"
    "-----END PUBLIC KEY-----\n";
// The DER signature of the three bytes "abc" with the sample's signing key.
constexpr std::string_view kAbcSignature =
    "3045022066ea79a18fff5f0519e8706f3291ed2a9493051e63febfd378a64477e49bc374"
    "022100e812fa2e377d0f7e59f0709fc9af9f2add72b275cda844f2708623e1a39568b8";

TEST(CryptoTest, Sha256KnownValues) {
    Sha256Digest digest;
    ASSERT_TRUE(Sha256Of({}, digest));
    EXPECT_EQ(HexOf(digest), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    ASSERT_TRUE(Sha256Of(Bytes("abc"), digest));
    EXPECT_EQ(HexOf(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // Piece by piece gives the same digest as one call.
    const std::string text(1000, 'x');
    Sha256Digest whole;
    ASSERT_TRUE(Sha256Of(Bytes(text), whole));
    Sha256 pieces;
    pieces.Update(Bytes(text).first(1));
    pieces.Update({});
    pieces.Update(Bytes(text).subspan(1, 500));
    pieces.Update(Bytes(text).subspan(501));
    ASSERT_TRUE(pieces.Finish(digest));
    EXPECT_EQ(digest, whole);
    EXPECT_FALSE(pieces.Finish(digest));  // spent
}

TEST(CryptoTest, VerifiesOnlyTheSignedBytesWithTheSigningKey) {
    P256PublicKey key;
    ASSERT_TRUE(PublicKeyFromPem(kSamplePem, key));
    P256Signature signature;
    ASSERT_TRUE(SignatureFromDer(Hex(kAbcSignature), signature));
    EXPECT_EQ(VerifyP256Sha256(Bytes("abc"), signature, key), SignatureCheck::Good);

    EXPECT_EQ(VerifyP256Sha256(Bytes("abd"), signature, key), SignatureCheck::Bad);
    EXPECT_EQ(VerifyP256Sha256(Bytes("abc "), signature, key), SignatureCheck::Bad);
    for (size_t at : {size_t{0}, size_t{31}, size_t{32}, size_t{63}}) {
        P256Signature changed = signature;
        changed[at] ^= 0x01;
        EXPECT_EQ(VerifyP256Sha256(Bytes("abc"), changed, key), SignatureCheck::Bad) << at;
    }
    // s at or above the group order is no signature.
    P256Signature large = signature;
    std::fill(large.begin() + 32, large.end(), 0xff);
    EXPECT_EQ(VerifyP256Sha256(Bytes("abc"), large, key), SignatureCheck::Bad);

    // Another point: one bit of Y changed is off the curve; X and Y swapped
    // is another point (or none).
    P256PublicKey offCurve = key;
    offCurve[63] ^= 0x01;
    EXPECT_EQ(VerifyP256Sha256(Bytes("abc"), signature, offCurve), SignatureCheck::Bad);
    P256PublicKey swapped;
    std::copy(key.begin() + 32, key.end(), swapped.begin());
    std::copy(key.begin(), key.begin() + 32, swapped.begin() + 32);
    EXPECT_EQ(VerifyP256Sha256(Bytes("abc"), signature, swapped), SignatureCheck::Bad);
}

}  // namespace
}  // namespace kanafix::platform
