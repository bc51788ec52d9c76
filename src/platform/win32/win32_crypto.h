// The system's cryptography through CNG: SHA-256 of bytes and the check of
// an ECDSA P-256 signature (r and s, 32 bytes each, big-endian) over the
// SHA-256 of a message, against a public key given as its raw point (x and
// y, 32 bytes each, big-endian).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kanafix::platform::win32 {

using CngDigest = std::array<uint8_t, 32>;

// SHA-256 of `bytes`; nullopt when the system cannot hash.
std::optional<CngDigest> CngSha256(std::span<const uint8_t> bytes);

enum class CngSignatureCheck {
    Valid,        // the signature is the key's over the message
    Invalid,      // it is not (a wrong key, message or signature)
    BadKey,       // the point is not a key on the curve
    Unavailable,  // the system offers no SHA-256 or ECDSA P-256
};

CngSignatureCheck CngVerifyP256(std::span<const uint8_t, 64> publicPoint, std::span<const uint8_t, 64> signature,
                                std::span<const uint8_t> message);

}  // namespace kanafix::platform::win32
