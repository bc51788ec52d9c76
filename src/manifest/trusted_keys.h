// The public keys this build trusts to sign a host folder's manifest, as
// compiled in from the PEM files the build named (KANAFIX_TRUSTED_KEYS),
// whether the build refuses a host folder without a manifest
// (KANAFIX_REQUIRE_SIGNED_HOST), and whether it is a vendor's release build
// (KANAFIX_RELEASE). The bundled sample's key is the public test key: its
// private half is public, so nothing it signs counts as verified.
#pragma once

#include <span>
#include <string_view>

#include "platform/crypto.h"

namespace kanafix::manifest {

struct TrustedKey {
    std::string_view name;  // the PEM file's name
    std::string_view id;    // the key id: SHA-256 of its DER SubjectPublicKeyInfo, lower-case hex
    std::string_view pem;   // the public key
    bool sample;            // the bundled sample's public test key
};

std::span<const TrustedKey> TrustedKeys();
// True when the only keys trusted are the sample's test key.
bool TrustsOnlySampleKey();
// True when a host folder without a manifest is refused.
bool SignedHostRequired();
// True in a vendor's release build; false in a test build.
bool ReleaseBuild();
// The key id of the bundled sample's public test key (lower-case hex), and
// whether `id` is it.
std::string_view TestKeyId();
bool IsTestKey(const platform::Sha256Digest& id);

}  // namespace kanafix::manifest
