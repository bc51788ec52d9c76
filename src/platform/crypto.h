// The system's cryptography, for checking what a vendor signed: SHA-256 and
// the verification of an ECDSA P-256 signature over SHA-256. Nothing of it
// is carried in the program: libcrypto on Linux (posix/), CNG on Windows
// (win32/). Keys and signatures reach the backends in their raw forms (the
// point X‖Y, the pair r‖s); ecdsa_encoding.h makes them from the encodings
// files carry (PEM public keys, DER signatures), the same on both systems.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace kanafix::platform {

constexpr size_t kSha256Size = 32;
using Sha256Digest = std::array<uint8_t, kSha256Size>;

// A P-256 public key as its uncompressed point without the 0x04 lead byte:
// X then Y, each 32 big-endian bytes.
using P256PublicKey = std::array<uint8_t, 64>;
// An ECDSA P-256 signature as r then s, each 32 big-endian bytes.
using P256Signature = std::array<uint8_t, 64>;

// SHA-256 taken piece by piece. A failure of the system's hash (no memory,
// no provider) is kept and reported by Finish; later pieces are ignored.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(std::span<const uint8_t> bytes);
    // The digest of everything given; false when the system's hash failed.
    // The object is then spent.
    bool Finish(Sha256Digest& digest);

    struct State;  // the backend's

private:
    std::unique_ptr<State> state_;
};

// The SHA-256 of `bytes` in one call; false when the system's hash failed.
bool Sha256Of(std::span<const uint8_t> bytes, Sha256Digest& digest);

enum class SignatureCheck {
    Good,        // `signature` is `key`'s over SHA-256 of the message
    Bad,         // it is not (or the key is not a point of the curve)
    Unavailable, // the system's crypto could not be used
};

// Verifies an ECDSA P-256 signature over SHA-256 of `message`.
SignatureCheck VerifyP256Sha256(std::span<const uint8_t> message, const P256Signature& signature,
                                const P256PublicKey& key);

}  // namespace kanafix::platform
