// Signing a manifest, for the vendor's `seal`: ECDSA P-256 over SHA-256 with
// a private key given as PEM, the signature DER-encoded as the usual
// command-line signing tools write it. Only the Linux build signs (with
// libcrypto); the programs users run only verify (crypto.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kanafix::platform {

enum class SignStatus {
    Ok,
    BadKey,       // not a PEM P-256 private key
    Unavailable,  // the system's crypto could not be used
};

// Signs `message` with the PEM private key `pem`. On Ok, `signature` holds the
// DER signature and `publicKey` the DER SubjectPublicKeyInfo of the key's
// public half.
SignStatus SignP256Sha256(std::span<const uint8_t> message, std::string_view pem,
                          std::vector<uint8_t>& signature, std::vector<uint8_t>& publicKey);

}  // namespace kanafix::platform
