/*
 * Decides whether a host folder's revision files may be used, and then whether a given file is the
 * one listed. CheckHostFolder reads the manifest and its signature, has CheckSignedManifest verify
 * them, and applies the expiry and release rules to a Verified result. The HostTrust built on the
 * way carries the outcome, and its manifest is what a caller hands to CheckRevisionFile for a
 * file. The order matters: the records after the key line are parsed once the signature holds, and
 * the machine's release state is read after that.
 */
#include "manifest/host_check.h"

#include <new>
#include <vector>

#include "manifest/font_pins.h"
#include "manifest/release_record.h"
#include "platform/ecdsa_encoding.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace kanafix::manifest {
namespace {

HostTrust Refuse(HostRefusal refusal, std::string file = {}) {
    HostTrust trust;
    trust.status = HostStatus::Refused;
    trust.refusal = refusal;
    trust.file = std::move(file);
    return trust;
}

// Running out of memory says nothing about the text, so it is reported as ManifestUnreadable
// rather than ManifestMalformed; the fault and line are kept in both cases.
HostTrust Malformed(ManifestFault fault, size_t line) {
    HostTrust trust = Refuse(fault == ManifestFault::NoMemory ? HostRefusal::ManifestUnreadable
                                                               : HostRefusal::ManifestMalformed);
    trust.fault = fault;
    trust.line = line;
    return trust;
}

// The manifest's signature against the trusted keys (may throw bad_alloc).
// Only the key line is read before the signature is checked: the rest of
// the manifest is parsed once it is known to be the signer's.
HostTrust CheckSigned(std::span<const uint8_t> manifestBytes, std::span<const uint8_t> signatureBytes) {
    platform::Sha256Digest keyId{};
    size_t line = 0;
    if (const ManifestFault fault = ReadManifestKey(manifestBytes, keyId, line); fault != ManifestFault::None) {
        return Malformed(fault, line);
    }
    // From here on every refusal names the key the manifest names.
    const auto refuse = [&keyId](HostRefusal refusal) {
        HostTrust trust = Refuse(refusal);
        trust.keyId = keyId;
        return trust;
    };
    platform::P256Signature signature;
    if (!platform::SignatureFromDer(signatureBytes, signature)) {
        return refuse(HostRefusal::SignatureMalformed);
    }
    // The manifest names its key; only a trusted key of that identity is
    // tried, so a key the build does not know is told from a bad signature.
    for (const TrustedKey& trusted : TrustedKeys()) {
        platform::Sha256Digest id;
        platform::P256PublicKey key;
        // The identity is compared before the key is decoded for use, so an entry with another
        // identity is passed over and cannot turn into a BadSignature result.
        if (!KeyId(trusted.pem, id) || id != keyId || !platform::PublicKeyFromPem(trusted.pem, key)) {
            continue;
        }
        // The signature covers the whole manifest, the key line included, so the key line read
        // above is confirmed by this check too. Bad and Unavailable end the search at once; no
        // other key is tried.
        switch (platform::VerifyP256Sha256(manifestBytes, signature, key)) {
        case platform::SignatureCheck::Good: {
            auto manifest = std::make_shared<Manifest>();
            if (const ManifestFault fault = ParseManifest(manifestBytes, *manifest, line); fault != ManifestFault::None) {
                return Malformed(fault, line);
            }
            HostTrust trust;
            trust.status = HostStatus::Verified;
            trust.key = &trusted;
            trust.keyId = manifest->keyId;
            trust.manifest = std::move(manifest);
            return trust;
        }
        case platform::SignatureCheck::Bad:
            return refuse(HostRefusal::BadSignature);
        case platform::SignatureCheck::Unavailable:
            return refuse(HostRefusal::CryptoUnavailable);
        }
    }
    return refuse(IsTestKey(keyId) ? HostRefusal::TestKeyNotTrusted : HostRefusal::UnknownKey);
}

// A signed manifest's expiry and release on this machine: `trust` stays
// Verified or becomes Refused.
void CheckRelease(HostTrust& trust, const ReleasePolicy& policy) {
    // `trust` must hold a manifest here. Its release and expiry are copied out first, because a
    // refusal drops the manifest while the caller still needs both values to explain it.
    const Manifest& manifest = *trust.manifest;
    trust.release = manifest.release;
    trust.expires = manifest.expires;
    const auto refuse = [&](HostRefusal refusal) {
        trust.status = HostStatus::Refused;
        trust.refusal = refusal;
        // This may free the object that `manifest` refers to, so nothing may read `manifest` after
        // a refusal; the early returns below see to that.
        trust.manifest.reset();
    };
    // The expiry day itself still counts. With expires = 20000, times 1728000000 to 1728086399
    // fall on day 20000 and pass, and 1728086400 is day 20001 and is refused.
    if (DayOf(platform::Machine().CurrentTime()) > manifest.expires) {
        refuse(HostRefusal::Expired);
        return;
    }
    // An unreadable record is a refusal, not release 0, which would let any older release through.
    // It refuses even when the policy allows older releases.
    if (!ReadAppliedRelease(trust.appliedRelease, trust.stateFailure)) {
        refuse(HostRefusal::StateUnreadable);
        return;
    }
    // An equal release passes, so the same folder can be used again: with 7 applied, 7 and 8 are
    // taken and 6 is refused unless the policy allows it.
    if (manifest.release < trust.appliedRelease && !policy.allowOlderRelease) {
        refuse(HostRefusal::OlderRelease);
    }
}

// The folder's manifest and signature files (may throw bad_alloc).
HostTrust CheckFolder(const std::string& folder, bool manifestRequired, const ReleasePolicy& policy) {
    const std::string manifestPath = platform::JoinPath(folder, kManifestFileName);
    const std::string signaturePath = platform::JoinPath(folder, kSignatureFileName);
    platform::FileServices& files = platform::Files();
    std::vector<uint8_t> manifestBytes;
    const platform::FileStatus readManifest = files.ReadWholeFile(manifestPath, manifestBytes, kLargestManifest);
    if (readManifest != platform::FileStatus::Ok) {
        // Existence is asked only after the read failed, to tell an absent manifest from one that
        // is there but unreadable or too large. Only the absent one can lead to Unsigned.
        if (!files.FileExists(manifestPath)) {
            return manifestRequired ? Refuse(HostRefusal::ManifestRequired, manifestPath) : HostTrust{};
        }
        return Refuse(HostRefusal::ManifestUnreadable, manifestPath);
    }
    std::vector<uint8_t> signatureBytes;
    const platform::FileStatus readSignature = files.ReadWholeFile(signaturePath, signatureBytes, kLargestSignature);
    // Once a manifest has been read, a missing signature is a refusal; the folder does not fall
    // back to Unsigned.
    if (readSignature != platform::FileStatus::Ok) {
        return Refuse(files.FileExists(signaturePath) ? HostRefusal::SignatureUnreadable : HostRefusal::SignatureMissing,
                      signaturePath);
    }
    HostTrust trust = CheckSignedManifest(manifestBytes, signatureBytes);
    if (trust.status == HostStatus::Verified) {
        CheckRelease(trust, policy);
    }
    if (trust.status == HostStatus::Refused) {
        // A BadSignature names the manifest, since either file could be the altered one; only a
        // signature that cannot be decoded names the signature file.
        const bool aboutSignature = trust.refusal == HostRefusal::SignatureMalformed;
        trust.file = aboutSignature ? signaturePath : manifestPath;
    } else {
        trust.file = manifestPath;
    }
    return trust;
}

}  // namespace

bool KeyId(std::string_view pem, platform::Sha256Digest& id) {
    platform::P256PublicKey key;
    // This has to come first: the searches below do not test for a missing marker and rely on the
    // text having been accepted here. The 26 added to `begin` is the length of the opening marker.
    if (!platform::PublicKeyFromPem(pem, key)) {
        return false;
    }
    // The DER the key was read from is the one encoding of that point.
    const size_t begin = pem.find("-----BEGIN PUBLIC KEY-----") + 26;
    const size_t end = pem.find("-----END PUBLIC KEY-----", begin);
    std::vector<uint8_t> der;
    return platform::DecodeBase64(pem.substr(begin, end - begin), der) && platform::Sha256Of(der, id);
}

// Turns an allocation failure during the check into a refusal, the same one that Malformed gives
// for NoMemory, so that it cannot pass for a verified manifest.
HostTrust CheckSignedManifest(std::span<const uint8_t> manifestBytes, std::span<const uint8_t> signatureBytes) {
    try {
        return CheckSigned(manifestBytes, signatureBytes);
    } catch (const std::bad_alloc&) {
        return Refuse(HostRefusal::ManifestUnreadable);
    }
}

HostTrust CheckHostFolder(const std::string& folder, bool manifestRequired, const ReleasePolicy& policy) {
    try {
        return CheckFolder(folder, manifestRequired, policy);
    } catch (const std::bad_alloc&) {
        return Refuse(HostRefusal::ManifestUnreadable, platform::JoinPath(folder, kManifestFileName));
    }
}

FileVerdict CheckRevisionFile(const Manifest& manifest, std::string_view name, std::span<const uint8_t> bytes,
                              std::string_view fontName, uint32_t versionLimit,
                              std::shared_ptr<const RevisionPins>& pins) {
    // Cleared before any test, so that pins left from an earlier file cannot be taken for this
    // one's when the verdict is not Listed.
    pins.reset();
    std::shared_ptr<const RevisionPins> listed = manifest.Find(name);
    if (!listed) {
        return FileVerdict::NotListed;
    }
    // RevisionBytesMatch tests the length as well, but its false does not say which test failed;
    // asking here keeps LengthDiffers apart from DigestDiffers.
    if (bytes.size() != listed->fileLength) {
        return FileVerdict::LengthDiffers;
    }
    bool available = true;
    if (!RevisionBytesMatch(bytes, *listed, available)) {
        return available ? FileVerdict::DigestDiffers : FileVerdict::Unavailable;
    }
    // Reached when the bytes are the listed ones, so a difference here lies between the header
    // values the caller passed and the manifest's font record.
    if (listed->fontName != fontName || listed->versionLimit != versionLimit) {
        return FileVerdict::HeaderDiffers;
    }
    // The caller shares ownership of the pins, so they stay valid after the manifest is gone.
    pins = std::move(listed);
    return FileVerdict::Listed;
}

}  // namespace kanafix::manifest
