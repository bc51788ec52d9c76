/*
 * Records the length and SHA-256 of each table of a font except 'name', and tests a rebuilt font
 * or a revision file against such a record. PinTables makes the table list and CheckPinnedTables
 * compares an image with it; both hash through HashTable, so a change to how a table is hashed
 * makes pins already written stop matching. RevisionBytesMatch looks at the revision file as a
 * whole and uses no table pins.
 */
#include "manifest/font_pins.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "otf/head_table.h"

namespace kanafix::manifest {
namespace {

// Tags are four raw bytes with no terminator, so they are compared by memcmp and `tag` must point
// to four readable bytes.
bool IsName(const uint8_t* tag) {
    return std::memcmp(tag, "name", 4) == 0;
}

bool IsHead(const uint8_t* tag) {
    return std::memcmp(tag, "head", 4) == 0;
}

// The SHA-256 of one table as pinned: head without its checkSumAdjustment
// (which follows from the name table, the installed copy's).
bool HashTable(const uint8_t* tag, std::span<const uint8_t> bytes, platform::Sha256Digest& digest) {
    platform::Sha256 hash;
    constexpr size_t adjustment = otf::kCheckSumAdjustmentOffset;
    // The size test keeps both subranges within the table; a shorter head is hashed as it is.
    if (IsHead(tag) && bytes.size() >= adjustment + 4) {
        static constexpr uint8_t kZero[4] = {};
        hash.Update(bytes.first(adjustment));
        // Four zero bytes stand in for the field, so the hash still covers as many bytes as the
        // table has: with the field at offset 8 of a 54-byte head, 8 + 4 + 42.
        hash.Update(kZero);
        hash.Update(bytes.subspan(adjustment + 4));
    } else {
        hash.Update(bytes);
    }
    return hash.Finish(digest);
}

std::string TagText(const uint8_t* tag) {
    return std::string(reinterpret_cast<const char*>(tag), 4);
}

}  // namespace

bool PinTables(const otf::FontView& font, std::vector<TablePin>& pins) {
    pins.clear();
    try {
        for (const otf::TableRecord& entry : font.Records()) {
            if (IsName(entry.tag)) {
                continue;
            }
            TablePin pin;
            std::memcpy(pin.tag, entry.tag, 4);
            pin.length = entry.length;
            if (!HashTable(entry.tag, font.Table(entry), pin.sha256)) {
                return false;
            }
            pins.push_back(pin);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Sorting brings equal tags together, which adjacent_find relies on. The order is by byte
    // value, so "OS/2" comes before "cmap", the same order ParseManifest demands.
    std::sort(pins.begin(), pins.end(),
              [](const TablePin& a, const TablePin& b) { return std::memcmp(a.tag, b.tag, 4) < 0; });
    return std::adjacent_find(pins.begin(), pins.end(), [](const TablePin& a, const TablePin& b) {
               return std::memcmp(a.tag, b.tag, 4) == 0;
           }) == pins.end();
}

PinCheck CheckPinnedTables(std::span<const uint8_t> image, const RevisionPins& pins, std::string& what) {
    what.clear();
    if (image.size() != pins.newFontLength) {
        what = "length";
        return PinCheck::Differs;
    }
    otf::FontView view;
    if (!view.Parse(image)) {
        what = "length";
        return PinCheck::Differs;
    }
    size_t matched = 0;
    for (const otf::TableRecord& entry : view.Records()) {
        if (IsName(entry.tag)) {
            continue;
        }
        const auto pin = std::find_if(pins.tables.begin(), pins.tables.end(), [&](const TablePin& p) {
            return std::memcmp(p.tag, entry.tag, 4) == 0;
        });
        // The length is compared before any hashing, and `pin` is dereferenced only once it is
        // known not to be the end.
        if (pin == pins.tables.end() || pin->length != entry.length) {
            what = TagText(entry.tag);
            return PinCheck::Differs;
        }
        platform::Sha256Digest digest;
        if (!HashTable(entry.tag, view.Table(entry), digest)) {
            // `what` stays empty here: no table has been found to differ.
            return PinCheck::Unavailable;
        }
        if (digest != pin->sha256) {
            what = TagText(entry.tag);
            return PinCheck::Differs;
        }
        ++matched;
    }
    if (matched != pins.tables.size()) {
        // A pinned table the result lacks (tags are unique in the pins, and
        // each of the result's tables matched one).
        for (const TablePin& pin : pins.tables) {
            if (view.Find(pin.tag) == nullptr) {
                what = TagText(pin.tag);
                break;
            }
        }
        if (what.empty()) {
            what = "directory";  // a pinned table listed twice in the directory
        }
        return PinCheck::Differs;
    }
    return PinCheck::Match;
}

bool RevisionBytesMatch(std::span<const uint8_t> bytes, const RevisionPins& pins, bool& available) {
    available = true;
    // A wrong length settles the matter without a hash, and `available` stays true, so the caller
    // reads this false as a real mismatch.
    if (bytes.size() != pins.fileLength) {
        return false;
    }
    platform::Sha256Digest digest;
    if (!platform::Sha256Of(bytes, digest)) {
        available = false;
        return false;
    }
    return digest == pins.fileSha256;
}

}  // namespace kanafix::manifest
