#include "platform/ecdsa_encoding.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kanafix::platform {
namespace {

// The one DER encoding of a SubjectPublicKeyInfo holding an uncompressed
// P-256 point: SEQUENCE { SEQUENCE { OID id-ecPublicKey, OID prime256v1 },
// BIT STRING (no unused bits) 0x04 X Y }. Only the point varies.
constexpr uint8_t kP256InfoPrefix[] = {
    0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01, 0x06,
    0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00, 0x04,
};
constexpr size_t kP256InfoSize = sizeof kP256InfoPrefix + 64;

constexpr std::string_view kPemBegin = "-----BEGIN PUBLIC KEY-----";
constexpr std::string_view kPemEnd = "-----END PUBLIC KEY-----";

// Reads one strict DER INTEGER at `at` into a 32-byte big-endian field.
// A signature's integers are below 2^256, so at most 33 bytes long with a
// leading zero only where the next byte has its top bit set.
bool ReadInteger(std::span<const uint8_t> der, size_t& at, uint8_t* field) {
    if (der.size() - at < 2 || der[at] != 0x02) {
        return false;
    }
    const size_t length = der[at + 1];
    at += 2;
    if (length == 0 || length > 33 || der.size() - at < length) {
        return false;
    }
    std::span<const uint8_t> value = der.subspan(at, length);
    at += length;
    if ((value[0] & 0x80) != 0) {
        return false;  // negative
    }
    if (value[0] == 0 && length > 1) {
        if ((value[1] & 0x80) == 0) {
            return false;  // a leading zero DER does not allow
        }
        value = value.subspan(1);
    }
    if (value.size() > 32) {
        return false;
    }
    if (std::all_of(value.begin(), value.end(), [](uint8_t b) { return b == 0; })) {
        return false;  // zero is never part of a signature
    }
    std::memset(field, 0, 32);
    std::memcpy(field + (32 - value.size()), value.data(), value.size());
    return true;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

bool SignatureFromDer(std::span<const uint8_t> der, P256Signature& signature) {
    // Two integers of at most 35 bytes each: the SEQUENCE's length always
    // has the short form.
    if (der.size() < 2 || der[0] != 0x30 || der[1] >= 0x80 || size_t{der[1]} != der.size() - 2) {
        return false;
    }
    size_t at = 2;
    P256Signature parsed{};
    if (!ReadInteger(der, at, parsed.data()) || !ReadInteger(der, at, parsed.data() + 32) ||
        at != der.size()) {
        return false;
    }
    signature = parsed;
    return true;
}

bool PublicKeyFromDer(std::span<const uint8_t> der, P256PublicKey& key) {
    if (der.size() != kP256InfoSize ||
        std::memcmp(der.data(), kP256InfoPrefix, sizeof kP256InfoPrefix) != 0) {
        return false;
    }
    std::memcpy(key.data(), der.data() + sizeof kP256InfoPrefix, key.size());
    return true;
}

bool PublicKeyFromPem(std::string_view pem, P256PublicKey& key) {
    const size_t begin = pem.find(kPemBegin);
    if (begin == std::string_view::npos) {
        return false;
    }
    const size_t body = begin + kPemBegin.size();
    const size_t end = pem.find(kPemEnd, body);
    if (end == std::string_view::npos) {
        return false;
    }
    std::vector<uint8_t> der;
    return DecodeBase64(pem.substr(body, end - body), der) && PublicKeyFromDer(der, key);
}

bool DecodeBase64(std::string_view text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    try {
        bytes.reserve(text.size() / 4 * 3);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint32_t group = 0;
    int inGroup = 0;
    int padding = 0;
    for (const char c : text) {
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t') {
            continue;
        }
        if (c == '=') {
            // Padding only in the last two places of the last group.
            if (inGroup < 2) {
                return false;
            }
            ++padding;
            group <<= 6;
            ++inGroup;
        } else {
            const int value = Base64Value(c);
            if (value < 0 || padding > 0) {
                return false;
            }
            group = (group << 6) | static_cast<uint32_t>(value);
            ++inGroup;
        }
        if (inGroup == 4) {
            bytes.push_back(static_cast<uint8_t>(group >> 16));
            if (padding < 2) bytes.push_back(static_cast<uint8_t>(group >> 8));
            if (padding < 1) bytes.push_back(static_cast<uint8_t>(group));
            group = 0;
            inGroup = 0;
            if (padding > 0) {
                padding = 3;  // nothing may follow a padded group
            }
        }
    }
    return inGroup == 0;
}

}  // namespace kanafix::platform
