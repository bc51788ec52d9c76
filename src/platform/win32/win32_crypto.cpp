// SHA-256 and ECDSA P-256 verification with CNG (bcrypt). Every provider,
// hash and key handle is owned and released on every path; the providers are
// opened once per process, since opening one is the expensive step.
#include "platform/win32/win32_crypto.h"

#include "platform/win32/windows_api.h"

#include <bcrypt.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace kanafix::platform::win32 {
namespace {

// The most one BCryptHashData call takes (its length is a ULONG).
constexpr size_t kLargestPiece = 1u << 30;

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

class HashObject {
public:
    explicit HashObject(BCRYPT_ALG_HANDLE algorithm) {
        // No object buffer: CNG allocates and frees it with the handle.
        if (!BCRYPT_SUCCESS(::BCryptCreateHash(algorithm, &handle_, nullptr, 0, nullptr, 0, 0))) {
            handle_ = nullptr;
        }
    }
    ~HashObject() {
        if (handle_ != nullptr) {
            ::BCryptDestroyHash(handle_);
        }
    }
    HashObject(const HashObject&) = delete;
    HashObject& operator=(const HashObject&) = delete;

    BCRYPT_HASH_HANDLE Get() const { return handle_; }

private:
    BCRYPT_HASH_HANDLE handle_ = nullptr;
};

class KeyObject {
public:
    KeyObject() = default;
    ~KeyObject() {
        if (handle_ != nullptr) {
            ::BCryptDestroyKey(handle_);
        }
    }
    KeyObject(const KeyObject&) = delete;
    KeyObject& operator=(const KeyObject&) = delete;

    BCRYPT_KEY_HANDLE* Out() { return &handle_; }
    BCRYPT_KEY_HANDLE Get() const { return handle_; }

private:
    BCRYPT_KEY_HANDLE handle_ = nullptr;
};

// Thread-safe on first use; closed when the process ends.
BCRYPT_ALG_HANDLE Sha256Provider() {
    static const AlgorithmProvider provider(BCRYPT_SHA256_ALGORITHM);
    return provider.Get();
}

BCRYPT_ALG_HANDLE EcdsaP256Provider() {
    static const AlgorithmProvider provider(BCRYPT_ECDSA_P256_ALGORITHM);
    return provider.Get();
}

}  // namespace

std::optional<CngDigest> CngSha256(std::span<const uint8_t> bytes) {
    BCRYPT_ALG_HANDLE algorithm = Sha256Provider();
    if (algorithm == nullptr) {
        return std::nullopt;
    }
    HashObject hash(algorithm);
    if (hash.Get() == nullptr) {
        return std::nullopt;
    }
    while (!bytes.empty()) {
        const size_t piece = std::min(bytes.size(), kLargestPiece);
        // CNG does not write through the pointer; its type only lacks const.
        if (!BCRYPT_SUCCESS(::BCryptHashData(hash.Get(), const_cast<PUCHAR>(bytes.data()),
                                             static_cast<ULONG>(piece), 0))) {
            return std::nullopt;
        }
        bytes = bytes.subspan(piece);
    }
    CngDigest digest{};
    if (!BCRYPT_SUCCESS(::BCryptFinishHash(hash.Get(), digest.data(), static_cast<ULONG>(digest.size()), 0))) {
        return std::nullopt;
    }
    return digest;
}

CngSignatureCheck CngVerifyP256(std::span<const uint8_t, 64> publicPoint, std::span<const uint8_t, 64> signature,
                                std::span<const uint8_t> message) {
    BCRYPT_ALG_HANDLE algorithm = EcdsaP256Provider();
    if (algorithm == nullptr) {
        return CngSignatureCheck::Unavailable;
    }
    const std::optional<CngDigest> digest = CngSha256(message);
    if (!digest) {
        return CngSignatureCheck::Unavailable;
    }

    // The public key blob: its header, then x and y as they are.
    std::array<uint8_t, sizeof(BCRYPT_ECCKEY_BLOB) + 64> blob{};
    const BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
    std::memcpy(blob.data(), &header, sizeof header);
    std::copy(publicPoint.begin(), publicPoint.end(), blob.begin() + sizeof header);
    KeyObject key;
    if (!BCRYPT_SUCCESS(::BCryptImportKeyPair(algorithm, nullptr, BCRYPT_ECCPUBLIC_BLOB, key.Out(), blob.data(),
                                              static_cast<ULONG>(blob.size()), 0))) {
        return CngSignatureCheck::BadKey;
    }

    std::array<uint8_t, 64> rs{};
    std::copy(signature.begin(), signature.end(), rs.begin());
    CngDigest hashed = *digest;
    const NTSTATUS status = ::BCryptVerifySignature(key.Get(), nullptr, hashed.data(),
                                                    static_cast<ULONG>(hashed.size()), rs.data(),
                                                    static_cast<ULONG>(rs.size()), 0);
    // Besides STATUS_INVALID_SIGNATURE, CNG refuses r or s out of range
    // with a parameter error: every refusal is a signature that does not hold.
    return BCRYPT_SUCCESS(status) ? CngSignatureCheck::Valid : CngSignatureCheck::Invalid;
}

}  // namespace kanafix::platform::win32
