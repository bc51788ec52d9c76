#include "manifest/host_check.h"

#include <new>
#include <vector>

#include "manifest/font_pins.h"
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

// The manifest's signature against the trusted keys (may throw bad_alloc).
HostTrust CheckSigned(std::span<const uint8_t> manifestBytes, std::span<const uint8_t> signatureBytes) {
    auto manifest = std::make_shared<Manifest>();
    size_t line = 0;
    const ManifestFault fault = ParseManifest(manifestBytes, *manifest, line);
    if (fault != ManifestFault::None) {
        HostTrust trust = Refuse(fault == ManifestFault::NoMemory ? HostRefusal::ManifestUnreadable
                                                                   : HostRefusal::ManifestMalformed);
        trust.fault = fault;
        trust.line = line;
        return trust;
    }
    // From here on every refusal names the key the manifest names.
    const auto refuse = [&manifest](HostRefusal refusal) {
        HostTrust trust = Refuse(refusal);
        trust.keyId = manifest->keyId;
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
        if (!KeyId(trusted.pem, id) || id != manifest->keyId || !platform::PublicKeyFromPem(trusted.pem, key)) {
            continue;
        }
        switch (platform::VerifyP256Sha256(manifestBytes, signature, key)) {
        case platform::SignatureCheck::Good: {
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
    return refuse(IsTestKey(manifest->keyId) ? HostRefusal::TestKeyNotTrusted : HostRefusal::UnknownKey);
}

// The folder's manifest and signature files (may throw bad_alloc).
HostTrust CheckFolder(const std::string& folder, bool manifestRequired) {
    const std::string manifestPath = platform::JoinPath(folder, kManifestFileName);
    const std::string signaturePath = platform::JoinPath(folder, kSignatureFileName);
    platform::FileServices& files = platform::Files();
    std::vector<uint8_t> manifestBytes;
    const platform::FileStatus readManifest = files.ReadWholeFile(manifestPath, manifestBytes, kLargestManifest);
    if (readManifest != platform::FileStatus::Ok) {
        if (!files.FileExists(manifestPath)) {
            return manifestRequired ? Refuse(HostRefusal::ManifestRequired, manifestPath) : HostTrust{};
        }
        return Refuse(HostRefusal::ManifestUnreadable, manifestPath);
    }
    std::vector<uint8_t> signatureBytes;
    const platform::FileStatus readSignature = files.ReadWholeFile(signaturePath, signatureBytes, kLargestSignature);
    if (readSignature != platform::FileStatus::Ok) {
        return Refuse(files.FileExists(signaturePath) ? HostRefusal::SignatureUnreadable : HostRefusal::SignatureMissing,
                      signaturePath);
    }
    HostTrust trust = CheckSignedManifest(manifestBytes, signatureBytes);
    if (trust.status == HostStatus::Refused) {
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
    if (!platform::PublicKeyFromPem(pem, key)) {
        return false;
    }
    // The DER the key was read from is the one encoding of that point.
    const size_t begin = pem.find("-----BEGIN PUBLIC KEY-----") + 26;
    const size_t end = pem.find("-----END PUBLIC KEY-----", begin);
    std::vector<uint8_t> der;
    return platform::DecodeBase64(pem.substr(begin, end - begin), der) && platform::Sha256Of(der, id);
}

HostTrust CheckSignedManifest(std::span<const uint8_t> manifestBytes, std::span<const uint8_t> signatureBytes) {
    try {
        return CheckSigned(manifestBytes, signatureBytes);
    } catch (const std::bad_alloc&) {
        return Refuse(HostRefusal::ManifestUnreadable);
    }
}

HostTrust CheckHostFolder(const std::string& folder, bool manifestRequired) {
    try {
        return CheckFolder(folder, manifestRequired);
    } catch (const std::bad_alloc&) {
        return Refuse(HostRefusal::ManifestUnreadable, platform::JoinPath(folder, kManifestFileName));
    }
}

FileVerdict CheckRevisionFile(const Manifest& manifest, std::string_view name, std::span<const uint8_t> bytes,
                              std::string_view fontName, uint32_t versionLimit,
                              std::shared_ptr<const RevisionPins>& pins) {
    pins.reset();
    std::shared_ptr<const RevisionPins> listed = manifest.Find(name);
    if (!listed) {
        return FileVerdict::NotListed;
    }
    if (bytes.size() != listed->fileLength) {
        return FileVerdict::LengthDiffers;
    }
    bool available = true;
    if (!RevisionBytesMatch(bytes, *listed, available)) {
        return available ? FileVerdict::DigestDiffers : FileVerdict::Unavailable;
    }
    if (listed->fontName != fontName || listed->versionLimit != versionLimit) {
        return FileVerdict::HeaderDiffers;
    }
    pins = std::move(listed);
    return FileVerdict::Listed;
}

}  // namespace kanafix::manifest
