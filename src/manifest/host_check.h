// Whether a host folder is signed, and by whom: the manifest's key line is
// read and its signature checked against the keys this build trusts; only
// then is the rest of it parsed. Then, file by file, whether a revision file
// is the one the manifest lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "manifest/manifest.h"
#include "manifest/trusted_keys.h"
#include "platform/file_types.h"

namespace kanafix::manifest {

enum class HostStatus {
    Unsigned,  // no manifest: the folder is used as it is, unverified
    Verified,  // a manifest signed by a trusted key
    Refused,   // no revision file of the folder may be used
};

enum class HostRefusal {
    None,
    ManifestRequired,    // no manifest, and this build requires one
    ManifestUnreadable,  // cannot be read, or larger than kLargestManifest
    ManifestMalformed,   // `fault` and `line` say where
    SignatureMissing,
    SignatureUnreadable,
    SignatureMalformed,  // not a DER ECDSA signature
    UnknownKey,          // the manifest names a key this build does not trust
    TestKeyNotTrusted,   // it names the public test key, which this (release) build does not trust
    BadSignature,        // the trusted key it names did not sign these bytes
    CryptoUnavailable,   // the system's cryptography could not be used
    Expired,             // signed, but past its expiry date (`expires`)
    OlderRelease,        // signed, but older than the release this machine applied (`appliedRelease`)
    StateUnreadable,     // the machine's record of releases cannot be read (`stateFailure`)
};

struct HostTrust {
    HostStatus status = HostStatus::Unsigned;
    HostRefusal refusal = HostRefusal::None;
    std::string file;  // the manifest or signature file concerned
    ManifestFault fault = ManifestFault::None;
    size_t line = 0;
    const TrustedKey* key = nullptr;  // Verified: the key that signed
    // The key the manifest names, once it could be parsed (refusals name it).
    std::optional<platform::Sha256Digest> keyId;
    std::shared_ptr<const Manifest> manifest;  // Verified only
    // Whenever the signature held (also when Expired, OlderRelease or
    // StateUnreadable): the manifest's release and expiry, and the release
    // this machine has applied.
    uint64_t release = 0;
    int64_t expires = 0;
    uint64_t appliedRelease = 0;
    platform::FileFailure stateFailure;

    // Verified, but with the public test key: the checks hold, yet anyone
    // can sign with that key, so nothing it signs counts as verified.
    bool SignedWithTestKey() const { return status == HostStatus::Verified && key != nullptr && key->sample; }
    // Verified with one of the vendor's own keys.
    bool VerifiedByVendor() const { return status == HostStatus::Verified && !SignedWithTestKey(); }
};

// How a signed folder's release is judged on this machine.
struct ReleasePolicy {
    // An administrator's explicit choice: a release older than the one
    // applied is taken.
    bool allowOlderRelease = false;
};

// Judges the host folder `folder` (ending with a separator). A folder
// without a manifest is Unsigned, or Refused when `manifestRequired` (a
// vendor build's setting). A signed folder is refused after its expiry day
// (UTC, by the machine's clock) and when its release is older than the one
// this machine has applied (unless the policy allows it).
HostTrust CheckHostFolder(const std::string& folder, bool manifestRequired = SignedHostRequired(),
                          const ReleasePolicy& policy = {});

// Judges a manifest's bytes and its signature's: Verified, or Refused with
// the refusal (the file names are left empty).
HostTrust CheckSignedManifest(std::span<const uint8_t> manifest, std::span<const uint8_t> signature);

// The identity of a public key as manifests name it: the SHA-256 of its DER
// SubjectPublicKeyInfo. False when `key` is not a P-256 PEM public key.
bool KeyId(std::string_view pem, platform::Sha256Digest& id);

enum class FileVerdict {
    Listed,          // the manifest lists it with this length, digest, name and limit
    NotListed,
    LengthDiffers,
    DigestDiffers,
    HeaderDiffers,   // its font name or version limit are not the listed ones
    Unavailable,     // the system's hash could not be used
};

// Whether the revision file `name` with these bytes and this header is the
// one `manifest` lists; `pins` is set for Listed.
FileVerdict CheckRevisionFile(const Manifest& manifest, std::string_view name, std::span<const uint8_t> bytes,
                              std::string_view fontName, uint32_t versionLimit,
                              std::shared_ptr<const RevisionPins>& pins);

}  // namespace kanafix::manifest
