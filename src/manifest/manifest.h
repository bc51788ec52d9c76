// The manifest of a host folder: for each revision file its name, length and
// SHA-256, the font name and version limit it carries, and the pins of the
// font it makes (its newFontLength and the length and SHA-256 of every table
// whose bytes do not depend on the installed copy: all but 'name', with
// head's checkSumAdjustment counted as zero). A vendor signs its exact bytes.
//
// The text, UTF-8 with LF line ends, one record a line, fields separated by
// one space:
//
//   kanafix-host-manifest 2
//   key <SHA-256 of the signing key's DER SubjectPublicKeyInfo>
//   release <release number, 1 or more>
//   expires <last day of use, YYYY-MM-DD, UTC>
//   revision <file name> <length> <SHA-256>
//   font <font name> <version limit: 8 hex digits> <newFontLength>
//   table <tag> <length> <SHA-256>       one per pinned table, in tag order
//   revision ...                         the next revision file, by name order
//
// The release number grows with every release a vendor signs: a machine
// never takes a lower one than it has applied (no rollback). The manifest
// is used up to and including the day it expires, and refused after it (no
// freeze on an old release that a withheld update would leave in place).
//
// Numbers are decimal without leading zeros; digests and the version limit
// are lower-case hex. Names and tags are written byte for byte except that
// every byte outside '!' .. '~' and the byte '%' are written as '%' and two
// upper-case hex digits (a space is "%20", so "CFF " is "CFF%20").
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto.h"

namespace kanafix::manifest {

// The files beside the revision files (their names never start with the
// revision files' prefix).
constexpr char kManifestFileName[] = "kanafix-manifest.txt";
constexpr char kSignatureFileName[] = "kanafix-manifest.sig";
constexpr char kFirstLine[] = "kanafix-host-manifest 2";
// The largest release number (a decimal field of at most 18 digits).
constexpr uint64_t kLargestRelease = 999999999999999999;
// Larger manifests and signature files are refused unread.
constexpr uint64_t kLargestManifest = uint64_t{4} << 20;
constexpr uint64_t kLargestSignature = 1024;
// Longest names: a revision file name fits a catalogue path; a font name is
// the revision file header's field.
constexpr size_t kLongestFileName = 255;
constexpr size_t kLongestFontName = 32;
constexpr size_t kMostTables = 255;

struct TablePin {
    uint8_t tag[4] = {};
    uint32_t length = 0;
    platform::Sha256Digest sha256{};
};

struct RevisionPins {
    std::string fileName;
    uint64_t fileLength = 0;
    platform::Sha256Digest fileSha256{};
    std::string fontName;
    uint32_t versionLimit = 0;
    uint32_t newFontLength = 0;
    std::vector<TablePin> tables;  // in tag order, no tag twice
};

struct Manifest {
    platform::Sha256Digest keyId{};
    uint64_t release = 0;
    int64_t expires = 0;  // the last day of use, in days since 1970-01-01
    std::vector<std::shared_ptr<const RevisionPins>> revisions;  // in name order, no name twice

    // The pins of the revision file `name`; null when it is not listed.
    // Takes `revisions` in name order (as ParseManifest leaves them).
    std::shared_ptr<const RevisionPins> Find(std::string_view name) const;
};

enum class ManifestFault {
    None,
    FirstLine,       // not a manifest of this version
    NoLineEnd,       // the last line has no LF (or a line holds CR or NUL)
    UnknownRecord,   // a line that is none of the records, or out of order
    BadField,        // a field count, number, digest, name or tag that is malformed
    OutOfOrder,      // names or tags not in ascending order, or listed twice
    NoMemory,
};

// Reads only the first line and the key line of a manifest's bytes: the
// identity of the key that signed it, so the signature can be checked
// before the rest is parsed. On failure `line` is the line at fault.
ManifestFault ReadManifestKey(std::span<const uint8_t> text, platform::Sha256Digest& keyId, size_t& line);

// Parses a manifest's bytes. On failure `line` is the 1-based line at fault.
ManifestFault ParseManifest(std::span<const uint8_t> text, Manifest& manifest, size_t& line);

// The manifest's text (the revisions and tables sorted as the format asks).
std::string WriteManifest(const Manifest& manifest);

// A name or tag as the manifest writes it, and back (false for a malformed
// escape or an empty result).
std::string EscapeName(std::string_view bytes);
bool UnescapeName(std::string_view text, std::string& bytes);

std::string DigestHex(const platform::Sha256Digest& digest);

// A date as the manifest writes it, "YYYY-MM-DD" (years 1970 to 9999), and
// back; false for any other text or a day that does not exist.
bool ParseDate(std::string_view text, int64_t& day);
std::string DateText(int64_t day);
// The day (UTC) of a time in seconds since 1970.
int64_t DayOf(int64_t seconds);

}  // namespace kanafix::manifest
