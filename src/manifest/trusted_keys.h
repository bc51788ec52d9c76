// The public keys this build trusts to sign a host folder's manifest, as
// compiled in from the PEM files the build named (KANAFIX_TRUSTED_KEYS), and
// whether the build refuses a host folder without a manifest
// (KANAFIX_REQUIRE_SIGNED_HOST).
#pragma once

#include <span>
#include <string_view>

namespace kanafix::manifest {

struct TrustedKey {
    std::string_view name;  // the PEM file's name
    std::string_view pem;   // its text
    bool sample;            // the bundled sample's test key
};

std::span<const TrustedKey> TrustedKeys();
// True when the only keys trusted are the sample's test key.
bool TrustsOnlySampleKey();
// True when a host folder without a manifest is refused.
bool SignedHostRequired();

}  // namespace kanafix::manifest
