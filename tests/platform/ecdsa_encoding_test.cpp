// The conversions of a PEM public key and a DER signature into the raw forms
// the crypto backends take: what is accepted, and that nothing but strict
// DER is.
#include "platform/ecdsa_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hex_bytes.h"

namespace kanafix::platform {
namespace {

using testing::Hex;

// Holds the same key as kSampleInfoHex. PemPublicKeyGivesItsPoint decodes this text and compares
// it with the hex form, so the two must be changed together.
constexpr std::string_view kSamplePem =
    "-----BEGIN PUBLIC KEY-----\n"
    "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE7gCRRMNF6J/B9fmcUUlTdz0DAaT8\n"
    "bDa45E31OagaM6kofkk3JTKUQKVDIQ6ap7JqACKQ3MVbpLuTmNALdeXIog==\n"
    "-----END PUBLIC KEY-----\n";
// These are 91 bytes of DER: 27 bytes of headers, the last of which (0x04) marks an uncompressed
// point, then 32 bytes each of X and Y.
constexpr std::string_view kSampleInfoHex =
    "3059301306072a8648ce3d020106082a8648ce3d03010703420004"
    "ee009144c345e89fc1f5f99c514953773d0301a4fc6c36b8e44df539a81a33a9"
    "287e493725329440a543210e9aa7b26a002290dcc55ba4bb9398d00b75e5c8a2";

TEST(EcdsaEncodingTest, PemPublicKeyGivesItsPoint) {
    P256PublicKey key{};
    ASSERT_TRUE(PublicKeyFromPem(std::string("text before the block\n") + std::string(kSamplePem), key));
    const std::vector<uint8_t> info = Hex(kSampleInfoHex);
    // The raw key is the two coordinates without the 0x04 in front, so it must equal the last 64
    // of the 91 bytes.
    EXPECT_TRUE(std::equal(key.begin(), key.end(), info.end() - 64));
}

TEST(EcdsaEncodingTest, OtherKeysAreRefused) {
    const std::vector<uint8_t> good = Hex(kSampleInfoHex);
    struct Case {
        const char* what;
        // Offset of the single byte to change in the good DER. The offsets in the table rely on
        // the exact header layout of kSampleInfoHex.
        size_t at;
        uint8_t value;
    };
    const Case cases[] = {
        {"another algorithm", 12, 0x02},
        {"another curve", 22, 0x08},
        {"a compressed point", 26, 0x02},
        {"unused bits in the bit string", 25, 0x01},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage to one byte, so a refusal can only come from
        // the field that the case names.
        std::vector<uint8_t> der = good;
        der[c.at] = c.value;
        P256PublicKey key{};
        EXPECT_FALSE(PublicKeyFromDer(der, key)) << c.what;
    }
    P256PublicKey key{};
    // The outer header still promises 0x59 = 89 bytes after itself, but only 88 are left.
    EXPECT_FALSE(PublicKeyFromDer(std::span(good).first(good.size() - 1), key));
    std::vector<uint8_t> longer = good;
    // Here the header's length is right for the key, and one byte follows it.
    longer.push_back(0);
    EXPECT_FALSE(PublicKeyFromDer(longer, key));
    EXPECT_FALSE(PublicKeyFromPem("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", key));
    EXPECT_FALSE(PublicKeyFromPem(std::string(kSamplePem.substr(0, 60)), key));  // no end line
    std::string badCharacter(kSamplePem);
    // The BEGIN line and its newline take 27 characters, so index 40 falls inside the first base64
    // line.
    badCharacter[40] = '*';
    EXPECT_FALSE(PublicKeyFromPem(badCharacter, key));
}

TEST(EcdsaEncodingTest, StrictDerSignaturesGiveRAndS) {
    P256Signature signature{};
    ASSERT_TRUE(SignatureFromDer(Hex("3006020101020102"), signature));
    // r and s are right-aligned in 32 bytes each: r = 1 ends at index 31, s = 2 at index 63, and
    // zeros fill the rest.
    EXPECT_EQ(signature[31], 1);
    EXPECT_EQ(signature[63], 2);
    EXPECT_EQ(signature[0], 0);

    // Integers with their top bit set carry one leading zero.
    const std::string big(64, 'f');
    // Each integer is 0x21 = 33 bytes long, the zero and 32 bytes of 0xff. The zero has to be
    // dropped for the value to fit its half of the signature.
    ASSERT_TRUE(SignatureFromDer(Hex("3046022100" + big + "022100" + big), signature));
    for (uint8_t b : signature) {
        ASSERT_EQ(b, 0xff);
    }
}

TEST(EcdsaEncodingTest, LooseOrDamagedDerIsRefused) {
    const std::string big(64, 'f');
    struct Case {
        const char* what;
        std::string hex;
    };
    // Some rows break only one rule while their lengths agree. "integer above 2^256" has 0x22 = 34
    // bytes, which leaves 33 after the zero, one more than a half holds. "top bit without its
    // zero" has 32 bytes that DER reads as a negative number.
    const Case cases[] = {
        {"empty", ""},
        {"not a sequence", "3106020101020102"},
        {"sequence length too long", "3007020101020102"},
        {"sequence length too short", "3005020101020102"},
        {"trailing byte", "300602010102010200"},
        {"long length form", "308106020101020102"},
        {"one integer", "3003020101"},
        {"three integers", "3009020101020102020103"},
        {"not an integer", "3006030101020102"},
        {"empty integer", "3005020002010102"},
        {"negative integer", "3006020181020102"},
        {"superfluous leading zero", "300702020001020102"},
        {"zero r", "3006020100020102"},
        {"integer above 2^256", "3027022200ff" + big + "020102"},
        {"integer past the sequence", "3006020301020102"},
        {"top bit without its zero", "30250220" + big + "020102"},
    };
    for (const Case& c : cases) {
        P256Signature signature{};
        EXPECT_FALSE(SignatureFromDer(Hex(c.hex), signature)) << c.what;
    }
}

TEST(EcdsaEncodingTest, Base64) {
    struct Case {
        std::string_view text;
        bool good;
        std::string_view bytes;
    };
    // Line breaks and spaces are skipped, even between groups. Padding must complete a group of
    // four and may only end the text, and '-' of the URL alphabet is refused.
    const Case cases[] = {
        {"", true, ""},
        {"QQ==", true, "A"},
        {"QUI=", true, "AB"},
        {"QU\r\nJD", true, "ABC"},
        {"QUJD QQ==", true, "ABCA"},
        {"QQ=", false, ""},
        {"Q===", false, ""},
        {"QQ==QQ==", false, ""},
        {"QQ=A", false, ""},
        {"QUJ", false, ""},
        {"QU-D", false, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(DecodeBase64(c.text, bytes), c.good) << c.text;
        // The contents are compared only after a success; what a refused text leaves in the vector
        // is left open.
        if (c.good) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.text;
        }
    }
}

}  // namespace
}  // namespace kanafix::platform
