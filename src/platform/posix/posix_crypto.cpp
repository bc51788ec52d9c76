// SHA-256 and ECDSA P-256 verification with the system's libcrypto (EVP).
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/crypto.h"

namespace kanafix::platform {
namespace {

// These deleters let unique_ptr hand each object back to the libcrypto function that frees its
// kind, on early returns as well.
struct MdContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct PkeyContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct SignatureFree {
    void operator()(ECDSA_SIG* signature) const { ECDSA_SIG_free(signature); }
};
struct BignumFree {
    void operator()(BIGNUM* number) const { BN_free(number); }
};
using MdContext = std::unique_ptr<EVP_MD_CTX, MdContextFree>;

// The P-256 key with the point X‖Y; null when libcrypto cannot make it (the
// point is not on the curve, or no memory).
std::unique_ptr<EVP_PKEY, PkeyFree> MakeKey(const P256PublicKey& raw) {
    // One form byte, then X and Y of 32 bytes each: 65 in all.
    uint8_t point[1 + 64];
    point[0] = 0x04;  // uncompressed
    std::memcpy(point + 1, raw.data(), raw.size());
    char group[] = "prime256v1";
    // The parameters only point at group and point, so both must live until EVP_PKEY_fromdata
    // returns. Length 0 lets libcrypto measure the string itself.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point),
        OSSL_PARAM_construct_end(),
    };
    std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree> context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params) != 1) {
        return nullptr;
    }
    return std::unique_ptr<EVP_PKEY, PkeyFree>(key);
}

// r‖s as the DER libcrypto verifies; empty on failure.
std::vector<uint8_t> SignatureDer(const P256Signature& raw) {
    std::unique_ptr<ECDSA_SIG, SignatureFree> signature(ECDSA_SIG_new());
    std::unique_ptr<BIGNUM, BignumFree> r(BN_bin2bn(raw.data(), 32, nullptr));
    std::unique_ptr<BIGNUM, BignumFree> s(BN_bin2bn(raw.data() + 32, 32, nullptr));
    // ECDSA_SIG_set0 takes r and s over only when it succeeds; until then their own pointers free
    // them.
    if (!signature || !r || !s || ECDSA_SIG_set0(signature.get(), r.get(), s.get()) != 1) {
        return {};
    }
    r.release();  // now the signature's
    s.release();
    // The first call only measures, as DER has no fixed length: each number takes 2 header bytes
    // and up to 33 more, so with the outer header the most is 2 + 2 * 35 = 72.
    const int size = i2d_ECDSA_SIG(signature.get(), nullptr);
    std::vector<uint8_t> der;
    try {
        der.resize(size > 0 ? static_cast<size_t>(size) : 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    // i2d_ECDSA_SIG moves the pointer it is given past the bytes it wrote, hence a copy.
    uint8_t* out = der.data();
    if (der.empty() || i2d_ECDSA_SIG(signature.get(), &out) != size) {
        return {};
    }
    return der;
}

}  // namespace

// A set failed flag marks a context that must not be used again, after an error or after Finish.
struct Sha256::State {
    MdContext context;
    bool failed = false;
};

// Errors are kept, not reported: without memory state_ stays null, and the caller learns of it
// from Finish.
Sha256::Sha256() : state_(new (std::nothrow) State) {
    if (!state_) {
        return;
    }
    state_->context.reset(EVP_MD_CTX_new());
    state_->failed = !state_->context || EVP_DigestInit_ex(state_->context.get(), EVP_sha256(), nullptr) != 1;
}

Sha256::~Sha256() = default;

void Sha256::Update(std::span<const uint8_t> bytes) {
    if (!state_ || state_->failed || bytes.empty()) {
        return;
    }
    state_->failed = EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size()) != 1;
}

// Gives the digest once; a second call returns false, and an Update after it does nothing.
bool Sha256::Finish(Sha256Digest& digest) {
    if (!state_ || state_->failed) {
        return false;
    }
    unsigned int size = 0;
    const bool done = EVP_DigestFinal_ex(state_->context.get(), digest.data(), &size) == 1 &&
                      size == digest.size();
    state_->failed = true;  // spent
    return done;
}

// Bad covers a key that cannot be made and a signature that does not match; Unavailable means the
// check could not be set up.
SignatureCheck VerifyP256Sha256(std::span<const uint8_t> message, const P256Signature& signature,
                                const P256PublicKey& key) {
    const std::unique_ptr<EVP_PKEY, PkeyFree> publicKey = MakeKey(key);
    if (!publicKey) {
        return SignatureCheck::Bad;
    }
    const std::vector<uint8_t> der = SignatureDer(signature);
    const MdContext context(EVP_MD_CTX_new());
    if (der.empty() || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, publicKey.get()) != 1) {
        return SignatureCheck::Unavailable;
    }
    // Hashes and verifies in one call. A mismatch gives 0 and other errors can give negative
    // values, so only 1 counts as Good.
    const int verified = EVP_DigestVerify(context.get(), der.data(), der.size(), message.data(), message.size());
    return verified == 1 ? SignatureCheck::Good : SignatureCheck::Bad;
}

}  // namespace kanafix::platform
