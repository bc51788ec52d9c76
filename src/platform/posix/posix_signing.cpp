// Signing with the system's libcrypto: the PEM key is read from memory,
// checked to be a P-256 key, and signs with EVP.
#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>
#include <new>

#include "platform/signing.h"

namespace kanafix::platform {
namespace {

// Turns a message and a PEM key into a signature and the matching public key in a single call that
// shares no state with other calls. Each libcrypto object goes into a unique_ptr with its own
// deleter as soon as it is made, so the early returns free it. The key is parsed and its curve
// checked before a digest context exists, and both output sizes are asked for before either output
// is filled.
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The same curve goes by two names, so either is accepted. A key that is not EC, or a group name
// that does not fit the buffer, gives false.
bool IsP256(EVP_PKEY* key) {
    char group[64] = {};
    size_t length = 0;
    return EVP_PKEY_is_a(key, "EC") == 1 &&
           EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &length) == 1 &&
           (std::strcmp(group, "prime256v1") == 0 || std::strcmp(group, "P-256") == 0);
}

}  // namespace

SignStatus SignP256Sha256(std::span<const uint8_t> message, std::string_view pem,
                          std::vector<uint8_t>& signature, std::vector<uint8_t>& publicKey) {
    signature.clear();
    publicKey.clear();
    // The shift binds before the comparison: the limit is 1048576 bytes, which also keeps the cast
    // to int below in range.
    if (pem.size() > 1 << 20) {
        return SignStatus::BadKey;
    }
    const std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) {
        return SignStatus::Unavailable;
    }
    // A key protected by a pass phrase is refused rather than asked for.
    char noPassword[] = "";
    const std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, noPassword));
    if (!key || !IsP256(key.get())) {
        return SignStatus::BadKey;
    }
    const std::unique_ptr<EVP_MD_CTX, MdContextFree> context(EVP_MD_CTX_new());
    size_t size = 0;
    // With a null output, EVP_DigestSign signs nothing and only stores the largest size a
    // signature can have.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &size, message.data(), message.size()) != 1) {
        return SignStatus::Unavailable;
    }
    const int infoSize = i2d_PUBKEY(key.get(), nullptr);
    if (infoSize <= 0) {
        return SignStatus::Unavailable;
    }
    try {
        signature.resize(size);
        publicKey.resize(static_cast<size_t>(infoSize));
    } catch (const std::bad_alloc&) {
        return SignStatus::Unavailable;
    }
    // i2d_PUBKEY moves the pointer it is given past the bytes it writes, so it gets a copy.
    uint8_t* info = publicKey.data();
    if (EVP_DigestSign(context.get(), signature.data(), &size, message.data(), message.size()) != 1 ||
        i2d_PUBKEY(key.get(), &info) != infoSize) {
        signature.clear();
        publicKey.clear();
        return SignStatus::Unavailable;
    }
    // A DER signature varies in length: the size asked for first may be 72 and the real one 70, so
    // the unused tail is cut off.
    signature.resize(size);
    return SignStatus::Ok;
}

}  // namespace kanafix::platform
