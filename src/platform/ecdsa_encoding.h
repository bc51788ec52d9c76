// The encodings an ECDSA P-256 key and signature come in, turned into the raw
// forms the crypto backends take (crypto.h): a PEM "PUBLIC KEY" (an X.509
// SubjectPublicKeyInfo of an id-ecPublicKey on prime256v1, uncompressed
// point) into X‖Y, and a DER Ecdsa-Sig-Value (SEQUENCE of two INTEGERs) into
// r‖s. Both parse outside input: every length is checked against the bytes
// there are, and only strict DER is taken (shortest lengths and integers),
// so a signature has exactly one accepted encoding on every system.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/crypto.h"

namespace kanafix::platform {

// r‖s from a DER signature; false for anything but one strict DER SEQUENCE
// of two positive INTEGERs below 2^256 filling the bytes exactly.
bool SignatureFromDer(std::span<const uint8_t> der, P256Signature& signature);

// X‖Y from the DER of a SubjectPublicKeyInfo; false for another algorithm,
// another curve, a compressed point or trailing bytes.
bool PublicKeyFromDer(std::span<const uint8_t> der, P256PublicKey& key);

// X‖Y from the text of a PEM file holding one "PUBLIC KEY" block (text
// around the block is ignored); false when there is none or it does not
// decode to a P-256 key.
bool PublicKeyFromPem(std::string_view pem, P256PublicKey& key);

// The bytes of base64 text (line breaks and spaces between groups allowed);
// false for any other character or a malformed end.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& bytes);

}  // namespace kanafix::platform
