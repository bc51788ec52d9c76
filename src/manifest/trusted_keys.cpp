#include "manifest/trusted_keys.h"

#include <algorithm>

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

}  // namespace kanafix::manifest
