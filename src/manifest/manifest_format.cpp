// Reading and writing the manifest's text. The reader takes outside input:
// every field is checked for its form and range before it is used, and
// nothing is sized from the text beyond what it holds.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

#include "manifest/manifest.h"
#include "manifest/line_format.h"

namespace kanafix::manifest {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Upper-case digits are refused, so a digest or version limit has one spelling, the one the writer
// uses.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Digits are stored as they are read, so after a false the digest may be partly overwritten and
// must not be used.
bool ParseDigest(std::string_view text, platform::Sha256Digest& digest) {
    if (text.size() != digest.size() * 2) {
        return false;
    }
    for (size_t i = 0; i < digest.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        digest[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

// A decimal number without sign or leading zeros, at most `largest`.
bool ParseDecimal(std::string_view text, uint64_t largest, uint64_t& value) {
    // A lone "0" passes, but "" and "007" do not. The digit test also keeps out a minus sign.
    if (text.empty() || (text.size() > 1 && text[0] == '0') ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // from_chars reports a number too large for 64 bits as an error instead of wrapping, so a
    // limit of UINT64_MAX is enforced as well. `value` may already be set when the limit test
    // fails.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value <= largest;
}

bool ParseHex32(std::string_view text, uint32_t& value) {
    if (text.size() != 8) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        const int digit = HexValue(c);
        if (digit < 0) {
            return false;
        }
        // Eight digits of four bits fill the 32 bits exactly, so nothing is shifted out:
        // "0000001f" gives 31.
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return true;
}

// The line's fields, split at single spaces; empty fields make it malformed.
bool SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
    // The fields are views into the manifest's bytes. A leading, trailing or doubled space leaves
    // an empty field, and so does an empty line, so a true result means that fields[0] exists and
    // has text.
    fields = lineformat::SplitFields(line, ' ');
    return std::none_of(fields.begin(), fields.end(), [](std::string_view field) { return field.empty(); });
}

void AppendDecimal(std::string& out, uint64_t value) {
    // The largest 64-bit value has 20 digits, so the buffer always suffices and the result needs
    // no error check.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Days since 1970-01-01 of a day of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // The year is counted from March, which puts a leap day at its very end; January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    // March is month 0 here, and (153 * m + 2) / 5 gives the days before month m: 0, 31, 61, 92
    // and so on.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 moves day 0 to 1970-01-01. That date becomes year
    // 1969 with era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080, and 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// memcmp compares bytes as unsigned values, so the order does not depend on whether char is
// signed. Equal tags are not less, which lets the parser refuse repeats with the same test.
bool TagLess(const TablePin& a, const TablePin& b) {
    return std::memcmp(a.tag, b.tag, 4) < 0;
}

}  // namespace

std::shared_ptr<const RevisionPins> Manifest::Find(std::string_view name) const {
    // The revisions are in name order: a lookup costs log n, so checking
    // every file of a folder stays linear in practice.
    const auto at = std::lower_bound(revisions.begin(), revisions.end(), name,
                                     [](const std::shared_ptr<const RevisionPins>& revision, std::string_view wanted) {
                                         return std::string_view(revision->fileName) < wanted;
                                     });
    // lower_bound stops at the first name not less than the wanted one, which may be a different
    // name or the end, so both are tested before the entry is returned.
    return at != revisions.end() && (*at)->fileName == name ? *at : nullptr;
}

std::string DigestHex(const platform::Sha256Digest& digest) {
    std::string text;
    text.reserve(digest.size() * 2);
    for (const uint8_t b : digest) {
        text += kHexDigits[b >> 4];
        text += kHexDigits[b & 15];
    }
    return text;
}

bool ParseDate(std::string_view text, int64_t& day) {
    // The fixed length makes the indexing below valid and calls for leading zeros, as in
    // "1970-01-05".
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    const auto number = [&](size_t at, size_t length, int64_t& value) {
        value = 0;
        for (size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return false;
            }
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    int64_t year = 0;
    int64_t month = 0;
    int64_t dayOfMonth = 0;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, dayOfMonth) || year < 1970 || month < 1 ||
        month > 12 || dayOfMonth < 1) {
        return false;
    }
    // For "1970-02-30" the sum gives day 60, which DateText writes as "1970-03-02"; the texts
    // differ and the date is refused. `day` has been overwritten by then, so it counts only after
    // a true result.
    day = DaysFromCivil(year, month, dayOfMonth);
    // A day past the month's end (February 30) comes back as another date.
    return DateText(day) == text;
}

std::string DateText(int64_t day) {
    // The civil date of a day count (days since 1970-01-01, not negative).
    const int64_t shifted = day + 719468;
    // The inverse of DaysFromCivil, again with years that begin in March. Truncating division
    // gives the right era because the shifted day is not negative.
    const int64_t era = shifted / 146097;
    const int64_t dayOfEra = shifted - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: for 146096 the sum is 146096 - 100 + 4 - 1 = 145999, which gives year 399, where
    // without the 1 it would give 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int64_t dayOfMonth = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    // Month indexes 0 to 9 are March to December; 10 and 11 are January and February, which belong
    // to the next calendar year, hence the 1 added to the year below.
    const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[16];
    const auto digits = [&](int64_t value, int width, char* at) {
        // Fills the field from its last digit, so short values get leading zeros: 7 with width 2
        // becomes "07". The value must fit the width.
        for (int i = width - 1; i >= 0; --i) {
            at[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    digits(year, 4, text);
    text[4] = '-';
    digits(month, 2, text + 5);
    text[7] = '-';
    digits(dayOfMonth, 2, text + 8);
    return std::string(text, 10);
}

int64_t DayOf(int64_t seconds) {
    // Rounds down before 1970 too, where plain division would round towards zero: -1 gives -((1 +
    // 86399) / 86400) = -1, and -86401 gives -2.
    return seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
}

std::string EscapeName(std::string_view bytes) {
    return lineformat::Escaped(bytes, lineformat::Escaping::AllButVisibleAscii);
}

bool UnescapeName(std::string_view text, std::string& bytes) {
    // Strict reading leaves one spelling for each name: "%41" is refused because 'A' is written as
    // itself.
    std::optional<std::string> unescaped = lineformat::Unescaped(text, lineformat::Escaping::AllButVisibleAscii, true);
    // A malformed escape becomes an empty string, so the one test below refuses it along with an
    // empty name.
    bytes = unescaped ? std::move(*unescaped) : std::string();
    return !bytes.empty();
}

// Runs on bytes whose signature has not been checked yet. It allocates nothing and looks no
// further than the end of the second line; the faults it gives for a text cut short there are the
// ones ParseManifest uses.
ManifestFault ReadManifestKey(std::span<const uint8_t> text, platform::Sha256Digest& keyId, size_t& line) {
    const std::string_view all(reinterpret_cast<const char*>(text.data()), text.size());
    line = 1;
    const size_t firstEnd = all.find('\n');
    if (firstEnd == std::string_view::npos || all.substr(0, firstEnd) != kFirstLine) {
        return ManifestFault::FirstLine;
    }
    line = 2;
    const size_t keyEnd = all.find('\n', firstEnd + 1);
    if (keyEnd == std::string_view::npos) {
        // If the text stops right after the first line, the key record is missing; if some text
        // follows, it is a line without its LF.
        return all.size() == firstEnd + 1 ? ManifestFault::UnknownRecord : ManifestFault::NoLineEnd;
    }
    const std::string_view keyLine = all.substr(firstEnd + 1, keyEnd - firstEnd - 1);
    constexpr std::string_view kKeyRecord = "key ";
    if (keyLine.substr(0, kKeyRecord.size()) != kKeyRecord) {
        return ManifestFault::UnknownRecord;
    }
    // Everything after "key " must be the digest, so an extra field or trailing space makes the
    // length wrong and is refused.
    if (!ParseDigest(keyLine.substr(kKeyRecord.size()), keyId)) {
        return ManifestFault::BadField;
    }
    line = 0;
    return ManifestFault::None;
}

ManifestFault ParseManifest(std::span<const uint8_t> text, Manifest& manifest, size_t& line) {
    manifest = {};
    line = 0;
    const std::string_view all(reinterpret_cast<const char*>(text.data()), text.size());
    // Tested before anything else, so the records need not consider these bytes. A search that
    // finds nothing returns the largest size_t, so std::min picks the earlier of the two, and the
    // LFs before it give the line number.
    if (all.find('\0') != std::string_view::npos || all.find('\r') != std::string_view::npos) {
        line = static_cast<size_t>(std::count(all.begin(), all.begin() + std::min(all.find('\0'), all.find('\r')), '\n')) + 1;
        return ManifestFault::NoLineEnd;
    }
    // With a final LF assured, each search for a line end in the loop below succeeds.
    if (!all.empty() && all.back() != '\n') {
        line = static_cast<size_t>(std::count(all.begin(), all.end(), '\n')) + 1;
        return ManifestFault::NoLineEnd;
    }
    try {
        std::vector<std::string_view> fields;
        // Points to the same object as the last entry of manifest.revisions. The entry is const
        // there, so the font and table lines that follow fill it in through this pointer.
        std::shared_ptr<RevisionPins> current;
        // The record that may come next. The first four lines and the font line each have one
        // fixed place; after a font line come any number of tables or the next revision.
        enum class Expect { First, Key, Release, Expires, Revision, Font, TableOrRevision } expect = Expect::First;
        size_t start = 0;
        while (start < all.size()) {
            const size_t end = all.find('\n', start);
            const std::string_view text_line = all.substr(start, end - start);
            start = end + 1;
            ++line;
            // The first line is compared whole, before splitting, so that a file of another kind
            // is reported as FirstLine and not as a field fault.
            if (expect == Expect::First) {
                if (text_line != kFirstLine) {
                    return ManifestFault::FirstLine;
                }
                expect = Expect::Key;
                continue;
            }
            if (!SplitFields(text_line, fields)) {
                return ManifestFault::BadField;
            }
            const std::string_view record = fields[0];
            if (expect == Expect::Key) {
                if (record != "key") {
                    return ManifestFault::UnknownRecord;
                }
                if (fields.size() != 2 || !ParseDigest(fields[1], manifest.keyId)) {
                    return ManifestFault::BadField;
                }
                expect = Expect::Release;
            } else if (expect == Expect::Release) {
                if (record != "release") {
                    return ManifestFault::UnknownRecord;
                }
                if (fields.size() != 2 || !ParseDecimal(fields[1], kLargestRelease, manifest.release) ||
                    manifest.release == 0) {
                    return ManifestFault::BadField;
                }
                expect = Expect::Expires;
            } else if (expect == Expect::Expires) {
                if (record != "expires") {
                    return ManifestFault::UnknownRecord;
                }
                if (fields.size() != 2 || !ParseDate(fields[1], manifest.expires)) {
                    return ManifestFault::BadField;
                }
                expect = Expect::Revision;
            } else if (record == "revision" && (expect == Expect::Revision || expect == Expect::TableOrRevision)) {
                auto revision = std::make_shared<RevisionPins>();
                uint64_t length = 0;
                // The limits and the search for path separators apply to the decoded name, which
                // is the one Find compares; a listed name therefore cannot lead into another
                // folder by a separator.
                if (fields.size() != 4 || !UnescapeName(fields[1], revision->fileName) ||
                    revision->fileName.size() > kLongestFileName ||
                    revision->fileName.find('/') != std::string::npos ||
                    revision->fileName.find('\\') != std::string::npos ||
                    !ParseDecimal(fields[2], UINT64_MAX, length) || !ParseDigest(fields[3], revision->fileSha256)) {
                    return ManifestFault::BadField;
                }
                revision->fileLength = length;
                // Each name must be strictly greater than the last, which refuses repeats and
                // leaves the list in the order Find's binary search needs.
                if (!manifest.revisions.empty() && !(manifest.revisions.back()->fileName < revision->fileName)) {
                    return ManifestFault::OutOfOrder;
                }
                current = revision;
                manifest.revisions.push_back(std::move(revision));
                expect = Expect::Font;
            } else if (record == "font" && expect == Expect::Font) {
                uint64_t newLength = 0;
                if (fields.size() != 4 || !UnescapeName(fields[1], current->fontName) ||
                    current->fontName.size() > kLongestFontName ||
                    current->fontName.find('\0') != std::string::npos ||
                    !ParseHex32(fields[2], current->versionLimit) ||
                    !ParseDecimal(fields[3], UINT32_MAX, newLength)) {
                    return ManifestFault::BadField;
                }
                current->newFontLength = static_cast<uint32_t>(newLength);
                expect = Expect::TableOrRevision;
            } else if (record == "table" && expect == Expect::TableOrRevision) {
                TablePin pin;
                std::string tag;
                uint64_t length = 0;
                if (fields.size() != 4 || !UnescapeName(fields[1], tag) || tag.size() != 4 ||
                    !ParseDecimal(fields[2], UINT32_MAX, length) || !ParseDigest(fields[3], pin.sha256)) {
                    return ManifestFault::BadField;
                }
                // The tag was checked to be exactly four bytes after unescaping; "CFF%20" has six
                // characters but decodes to four.
                std::memcpy(pin.tag, tag.data(), 4);
                pin.length = static_cast<uint32_t>(length);
                // The table limit shares the OutOfOrder fault with a tag that is not greater than
                // the one before it.
                if (current->tables.size() >= kMostTables ||
                    (!current->tables.empty() && !TagLess(current->tables.back(), pin))) {
                    return ManifestFault::OutOfOrder;
                }
                current->tables.push_back(pin);
            } else {
                return ManifestFault::UnknownRecord;
            }
        }
        // A manifest ends after a whole revision (or lists none).
        if (expect == Expect::First || expect == Expect::Key || expect == Expect::Release ||
            expect == Expect::Expires || expect == Expect::Font) {
            ++line;
            return expect == Expect::First ? ManifestFault::FirstLine : ManifestFault::UnknownRecord;
        }
    } catch (const std::bad_alloc&) {
        // Drops the partly built manifest. The other failures leave what was read so far in
        // `manifest`, so a caller may use it only after None.
        manifest = {};
        return ManifestFault::NoMemory;
    }
    line = 0;
    return ManifestFault::None;
}

std::string WriteManifest(const Manifest& manifest) {
    // Sorts copies of the pointers, so the caller's manifest keeps its order. Repeated names are
    // not removed, and ParseManifest would refuse the text as OutOfOrder.
    std::vector<std::shared_ptr<const RevisionPins>> revisions = manifest.revisions;
    std::sort(revisions.begin(), revisions.end(),
              [](const auto& a, const auto& b) { return a->fileName < b->fileName; });
    std::string text = std::string(kFirstLine) + "\nkey " + DigestHex(manifest.keyId) + "\nrelease ";
    AppendDecimal(text, manifest.release);
    text += "\nexpires " + DateText(manifest.expires) + "\n";
    for (const std::shared_ptr<const RevisionPins>& revision : revisions) {
        text += "revision " + EscapeName(revision->fileName) + " ";
        AppendDecimal(text, revision->fileLength);
        text += " " + DigestHex(revision->fileSha256) + "\nfont " + EscapeName(revision->fontName) + " ";
        // Writes all eight digits from the highest down, because ParseHex32 takes no fewer: 31
        // becomes "0000001f".
        for (int shift = 28; shift >= 0; shift -= 4) {
            text += kHexDigits[(revision->versionLimit >> shift) & 15];
        }
        text += " ";
        AppendDecimal(text, revision->newFontLength);
        text += "\n";
        std::vector<TablePin> tables = revision->tables;
        // TagLess is also the parser's test, so tables sorted here are in the order it accepts,
        // provided no tag is repeated.
        std::sort(tables.begin(), tables.end(), TagLess);
        for (const TablePin& table : tables) {
            text += "table " + EscapeName(std::string_view(reinterpret_cast<const char*>(table.tag), 4)) + " ";
            AppendDecimal(text, table.length);
            text += " " + DigestHex(table.sha256) + "\n";
        }
    }
    return text;
}

}  // namespace kanafix::manifest
