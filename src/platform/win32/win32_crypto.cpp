// The crypto service with CNG (bcrypt): SHA-256 and the verification of
// ECDSA P-256 signatures. Every provider, hash and key handle is owned and
// released on every path; the two providers are opened once per process,
// since opening one is the expensive step.
#include "platform/crypto.h"

#include "platform/win32/windows_api.h"

#include <bcrypt.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace kanafix::platform {
namespace {

// The most one BCryptHashData call takes (its length is a ULONG).
constexpr size_t kLargestPiece = size_t{1} << 30;

class AlgorithmProvider {
public:
    explicit AlgorithmProvider(LPCWSTR algorithm) {
        if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&handle_, algorithm, nullptr, 0))) {
            handle_ = nullptr;
        }
    }
    ~AlgorithmProvider() {
        if (handle_ != nullptr) {
            ::BCryptCloseAlgorithmProvider(handle_, 0);
        }
    }
    AlgorithmProvider(const AlgorithmProvider&) = delete;
    AlgorithmProvider& operator=(const AlgorithmProvider&) = delete;

    BCRYPT_ALG_HANDLE Get() const { return handle_; }

private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

class HashHandle {
public:
    explicit HashHandle(BCRYPT_ALG_HANDLE algorithm) {
        // No object buffer: CNG allocates it and frees it with the handle.
        if (algorithm == nullptr ||
            !BCRYPT_SUCCESS(::BCryptCreateHash(algorithm, &handle_, nullptr, 0, nullptr, 0, 0))) {
            handle_ = nullptr;
        }
    }
    ~HashHandle() {
        if (handle_ != nullptr) {
            ::BCryptDestroyHash(handle_);
        }
    }
    HashHandle(const HashHandle&) = delete;
    HashHandle& operator=(const HashHandle&) = delete;

    BCRYPT_HASH_HANDLE Get() const { return handle_; }

private:
    BCRYPT_HASH_HANDLE handle_ = nullptr;
};

class KeyHandle {
public:
    KeyHandle() = default;
    ~KeyHandle() {
        if (handle_ != nullptr) {
            ::BCryptDestroyKey(handle_);
        }
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;

    BCRYPT_KEY_HANDLE* Out() { return &handle_; }
    BCRYPT_KEY_HANDLE Get() const { return handle_; }

private:
    BCRYPT_KEY_HANDLE handle_ = nullptr;
};

// Opened on first use (thread-safe), closed when the process ends.
BCRYPT_ALG_HANDLE Sha256Provider() {
    static const AlgorithmProvider provider(BCRYPT_SHA256_ALGORITHM);
    return provider.Get();
}

BCRYPT_ALG_HANDLE EcdsaP256Provider() {
    static const AlgorithmProvider provider(BCRYPT_ECDSA_P256_ALGORITHM);
    return provider.Get();
}

}  // namespace

struct Sha256::State {
    HashHandle hash{Sha256Provider()};
    bool failed = hash.Get() == nullptr;
};

Sha256::Sha256() {
    try {
        state_ = std::make_unique<State>();
    } catch (const std::bad_alloc&) {
        // No state is a failed hash, which Finish reports.
    }
}

Sha256::~Sha256() = default;

void Sha256::Update(std::span<const uint8_t> bytes) {
    if (!state_ || state_->failed) {
        return;
    }
    while (!bytes.empty()) {
        const size_t piece = std::min(bytes.size(), kLargestPiece);
        // CNG only reads the input; its parameter type merely lacks const.
        if (!BCRYPT_SUCCESS(::BCryptHashData(state_->hash.Get(), const_cast<PUCHAR>(bytes.data()),
                                             static_cast<ULONG>(piece), 0))) {
            state_->failed = true;
            return;
        }
        bytes = bytes.subspan(piece);
    }
}

bool Sha256::Finish(Sha256Digest& digest) {
    if (!state_ || state_->failed) {
        return false;
    }
    // A finished CNG hash takes no more data: the object is spent.
    state_->failed = true;
    return BCRYPT_SUCCESS(
        ::BCryptFinishHash(state_->hash.Get(), digest.data(), static_cast<ULONG>(digest.size()), 0));
}

SignatureCheck VerifyP256Sha256(std::span<const uint8_t> message, const P256Signature& signature,
                                const P256PublicKey& key) {
    BCRYPT_ALG_HANDLE algorithm = EcdsaP256Provider();
    Sha256Digest digest{};
    if (algorithm == nullptr || !Sha256Of(message, digest)) {
        return SignatureCheck::Unavailable;
    }

    // The public key blob: its header (magic, length of one coordinate),
    // then X and Y as they are.
    unsigned char blob[sizeof(BCRYPT_ECCKEY_BLOB) + sizeof(P256PublicKey)];
    const BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, sizeof(P256PublicKey) / 2};
    std::memcpy(blob, &header, sizeof header);
    std::memcpy(blob + sizeof header, key.data(), key.size());
    KeyHandle imported;
    if (!BCRYPT_SUCCESS(::BCryptImportKeyPair(algorithm, nullptr, BCRYPT_ECCPUBLIC_BLOB, imported.Out(), blob,
                                              sizeof blob, 0))) {
        // CNG refuses a point that is not on the curve here.
        return SignatureCheck::Bad;
    }

    P256Signature rs = signature;
    const NTSTATUS status = ::BCryptVerifySignature(imported.Get(), nullptr, digest.data(),
                                                    static_cast<ULONG>(digest.size()), rs.data(),
                                                    static_cast<ULONG>(rs.size()), 0);
    // Besides STATUS_INVALID_SIGNATURE, CNG answers r or s out of range with
    // a parameter error: every refusal is a signature that does not hold.
    return BCRYPT_SUCCESS(status) ? SignatureCheck::Good : SignatureCheck::Bad;
}

}  // namespace kanafix::platform
