// The host folder's manifest and the encodings of its signature and keys, as
// the program reads them from a folder anyone may have written: the manifest
// reader must refuse what it cannot hold, and what it takes must be written
// back to the very same text; the DER and PEM readers take only what is
// strictly a P-256 signature or key. The whole input is also judged as a
// manifest signed with the sample signature, which must never be trusted.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "manifest/host_check.h"
#include "manifest/manifest.h"
#include "platform/ecdsa_encoding.h"

namespace {

using kanafix::fuzz::Bytes;
using kanafix::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kanafix;

    const fuzz::PeakMemory memory;
    const std::span<const uint8_t> input(data, size);
    manifest::Manifest parsed;
    size_t line = 0;
    platform::Sha256Digest keyId{};
    size_t keyLine = 0;
    const manifest::ManifestFault keyFault = manifest::ReadManifestKey(input, keyId, keyLine);
    Check((keyFault == manifest::ManifestFault::None) == (keyLine == 0), "a refused key line names its line");
    if (manifest::ParseManifest(input, parsed, line) == manifest::ManifestFault::None) {
        Check(line == 0, "a manifest taken has no line at fault");
        Check(keyFault == manifest::ManifestFault::None && keyId == parsed.keyId,
              "the key line of a manifest taken names its key");
        const std::string text = manifest::WriteManifest(parsed);
        Check(text == std::string(reinterpret_cast<const char*>(data), size),
              "a manifest taken is written back to the same text");
    } else {
        Check(line >= 1, "a refused manifest names its line");
    }
    fuzz::CheckMemory(memory, size);

    platform::P256Signature signature;
    if (platform::SignatureFromDer(input, signature)) {
        Check(size >= 8 && size <= 72 && data[0] == 0x30, "a signature taken is a short DER sequence");
    }
    platform::P256PublicKey key;
    if (platform::PublicKeyFromDer(input, key)) {
        Check(size == 91, "a key taken is the one DER form of a P-256 point");
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::PublicKeyFromPem(text, key);
    std::vector<uint8_t> decoded;
    if (platform::DecodeBase64(text, decoded)) {
        Check(decoded.size() <= size / 4 * 3, "base64 decodes to at most three bytes of four");
    }

    // Any bytes with a fixed well-formed signature: a forgery is not found
    // by chance, so nothing here is ever trusted.
    static const Bytes kSignature = {0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x01};
    const manifest::HostTrust trust = manifest::CheckSignedManifest(input, kSignature);
    Check(trust.status == manifest::HostStatus::Refused, "an unsigned manifest is never trusted");
    fuzz::CheckMemory(memory, size);
    return 0;
}
