/*
 * Answers questions about the keys and build flags compiled in through the included list, whose
 * constants the unnamed namespace keeps private to this source.
 */
#include "manifest/trusted_keys.h"

#include <algorithm>

#include "manifest/manifest.h"

namespace kanafix::manifest {
namespace {
#include "manifest/trusted_key_list.inc"
}  // namespace

std::span<const TrustedKey> TrustedKeys() {
    return kTrustedKeys;
}

bool TrustsOnlySampleKey() {
    return std::all_of(std::begin(kTrustedKeys), std::end(kTrustedKeys),
                       [](const TrustedKey& key) { return key.sample; });
}

bool SignedHostRequired() {
    return kRequireSignedHost;
}

bool ReleaseBuild() {
    return kReleaseBuild;
}

std::string_view TestKeyId() {
    return kTestKeyId;
}

bool IsTestKey(const platform::Sha256Digest& id) {
    // Compared as text, so kTestKeyId must be spelled exactly as DigestHex writes it.
    return DigestHex(id) == kTestKeyId;
}

}  // namespace kanafix::manifest
