/*
 * Builds OpenType fonts and revision files as byte vectors, and reads the fonts back so tests can
 * inspect them. SampleFontSpec turns options into tables, BuildFont lays them out and fills in the
 * checksums, and RevisionBetween compares two fonts to make the RevisionSpec that
 * BuildRevisionFile serialises. Both builders reserve their fixed-size entries as zeros, append
 * the variable data, and fill the entries in once offsets are known. The Put helpers append, while
 * the Set helpers overwrite bytes that must already exist.
 */
#include "support/font_builder.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace kanafix::testing {

void PutU16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void PutU32(Bytes& out, uint32_t value) {
    PutU16(out, static_cast<uint16_t>(value >> 16));
    PutU16(out, static_cast<uint16_t>(value));
}

void SetU16(Bytes& out, size_t position, uint16_t value) {
    out.at(position) = static_cast<uint8_t>(value >> 8);
    out.at(position + 1) = static_cast<uint8_t>(value);
}

void SetU32(Bytes& out, size_t position, uint32_t value) {
    SetU16(out, position, static_cast<uint16_t>(value >> 16));
    SetU16(out, position + 2, static_cast<uint16_t>(value));
}

uint16_t GetU16(const Bytes& in, size_t position) {
    return static_cast<uint16_t>((in.at(position) << 8) | in.at(position + 1));
}

uint32_t GetU32(const Bytes& in, size_t position) {
    return (static_cast<uint32_t>(GetU16(in, position)) << 16) | GetU16(in, position + 2);
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The zero high byte is right only for ASCII; "SN" becomes 00 53 00 4E.
Bytes Utf16BE(const std::string& ascii) {
    Bytes out;
    for (char c : ascii) {
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

// Adds big-endian words modulo 2^32 and counts positions past the end as zero without reading
// them. The five bytes 01 02 03 04 05 give 0x01020304 + 0x05000000 = 0x06020304.
uint32_t Checksum(const uint8_t* data, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k) {
            word = (word << 8) | (i + k < length ? data[i + k] : 0);
        }
        sum += word;
    }
    return sum;
}

uint32_t FileSum(const Bytes& file) {
    return Checksum(file.data(), file.size());
}

Bytes MakeNameTable(const std::vector<NameEntry>& records) {
    Bytes table;
    const auto count = static_cast<uint16_t>(records.size());
    PutU16(table, 0);
    PutU16(table, count);
    // Strings start after the 6-byte header and the 12-byte records: eight records put them at 6 +
    // 96 = 102.
    PutU16(table, static_cast<uint16_t>(6 + 12 * count));
    Bytes storage;
    for (const NameEntry& record : records) {
        PutU16(table, record.platformID);
        PutU16(table, record.encodingID);
        PutU16(table, record.languageID);
        PutU16(table, record.nameID);
        PutU16(table, static_cast<uint16_t>(record.bytes.size()));
        // Offsets count from the start of the string storage, so this is its size before the
        // string is appended: 0, then 22 after a 22-byte string.
        PutU16(table, static_cast<uint16_t>(storage.size()));
        storage.insert(storage.end(), record.bytes.begin(), record.bytes.end());
    }
    table.insert(table.end(), storage.begin(), storage.end());
    return table;
}

// The list is already sorted by platform, encoding, language and name ID, the order OpenType asks
// for. MakeNameTable does not sort, so a record added here has to keep that order.
std::vector<NameEntry> StandardNameRecords(const std::string& fifthText, const std::string& serial) {
    return {
        {1, 0, 0, 0, Text("(c) Kanafix test fonts")},
        {1, 0, 0, 1, Text("Torivane")},
        {1, 0, 0, 2, Text("Regular")},
        {1, 0, 0, 3, Text("Torivane Regular 1.000")},
        {1, 0, 0, 4, Text(fifthText)},
        {1, 0, 0, 13, Text(serial)},
        {3, 1, 0x409, 1, Utf16BE("Torivane")},
        {3, 1, 0x409, 13, Utf16BE(serial)},
    };
}

// The order and widths of these writes fix the offsets: checkSumAdjustment must stay at byte 8,
// where BuildFont patches it.
Bytes MakeHeadTable(uint32_t fontRevision) {
    Bytes head;
    PutU32(head, 0x00010000);  // version
    PutU32(head, fontRevision);
    PutU32(head, 0);           // checkSumAdjustment
    PutU32(head, 0x5F0F3CF5);  // magicNumber
    PutU16(head, 0x0003);      // flags
    PutU16(head, 1000);        // unitsPerEm
    const uint8_t created[8] = {0, 0, 0, 0, 0xC8, 0x5E, 0x4D, 0x80};
    head.insert(head.end(), created, created + 8);  // created
    head.insert(head.end(), created, created + 8);  // modified
    PutU16(head, static_cast<uint16_t>(-50));        // xMin
    PutU16(head, static_cast<uint16_t>(-120));       // yMin
    PutU16(head, 1000);                              // xMax
    PutU16(head, 880);                               // yMax
    PutU16(head, 0);                                 // macStyle
    PutU16(head, 8);                                 // lowestRecPPEM
    PutU16(head, 2);                                 // fontDirectionHint
    PutU16(head, 0);                                 // indexToLocFormat
    PutU16(head, 0);                                 // glyphDataFormat
    return head;
}

// Works in two passes: the first places table data in file order, the second writes directory
// entries in the order of spec.tables. The orders may differ, so offsets is indexed by table, not
// by file position.
Bytes BuildFont(const FontSpec& spec) {
    const size_t count = spec.tables.size();
    std::vector<size_t> order = spec.fileOrder;
    if (order.empty()) {
        order.resize(count);
        std::iota(order.begin(), order.end(), size_t{0});
    }
    if (order.size() != count) {
        throw std::invalid_argument("fileOrder must name every table once");
    }

    Bytes font;
    PutU32(font, spec.sfntVersion);
    PutU16(font, static_cast<uint16_t>(count));
    // Finds the largest power of two not above the table count. Nine tables give power 8, selector
    // 3, searchRange 8 * 16 = 128 and a last field of 9 * 16 - 128 = 16. With no tables all three
    // fields are 0.
    uint16_t power = 1;
    uint16_t selector = 0;
    while (power * 2u <= count) {
        power = static_cast<uint16_t>(power * 2);
        ++selector;
    }
    const auto searchRange = static_cast<uint16_t>(count == 0 ? 0 : power * 16);
    PutU16(font, searchRange);
    PutU16(font, count == 0 ? 0 : selector);
    PutU16(font, static_cast<uint16_t>(count * 16 - searchRange));
    font.resize(12 + 16 * count, 0);

    std::vector<uint32_t> offsets(count, 0);
    for (size_t k = 0; k < order.size(); ++k) {
        const Table& table = spec.tables.at(order[k]);
        offsets[order[k]] = static_cast<uint32_t>(font.size());
        font.insert(font.end(), table.bytes.begin(), table.bytes.end());
        const bool last = k + 1 == order.size();
        if (!last || spec.padLastTable) {
            // Rounds up to a multiple of 4, so the 54 bytes of head take 56. The directory length
            // does not count the added zeros.
            font.resize((font.size() + 3) / 4 * 4, 0);
        }
    }

    size_t headOffset = 0;
    bool hasHead = false;
    for (size_t i = 0; i < count; ++i) {
        const Table& table = spec.tables[i];
        if (table.tag.size() != 4) {
            throw std::invalid_argument("a tag has 4 characters");
        }
        const size_t entry = 12 + 16 * i;
        std::copy(table.tag.begin(), table.tag.end(), font.begin() + static_cast<long>(entry));
        // The adjustment field occupies bytes 8 to 11, so a shorter head table is left as given.
        // It is cleared before the checksum below because OpenType defines the head checksum with
        // this field as zero.
        if (table.tag == "head" && table.bytes.size() >= 12) {
            SetU32(font, offsets[i] + 8, 0);
            headOffset = offsets[i];
            hasHead = true;
        }
        SetU32(font, entry + 4, Checksum(font.data() + offsets[i], table.bytes.size()));
        SetU32(font, entry + 8, offsets[i]);
        SetU32(font, entry + 12, static_cast<uint32_t>(table.bytes.size()));
    }
    if (hasHead) {
        // This has to be the last write, since the sum covers the finished directory too. Head
        // starts at a multiple of 4, so the adjustment is one whole word of the sum and brings
        // FileSum of the result to 0xB1B0AFBA modulo 2^32.
        SetU32(font, headOffset + 8, 0xB1B0AFBAu - FileSum(font));
    }
    return font;
}

namespace {

// Content depends on the index as well, so moving a tag within the list changes its table; index 2
// gives 13 + 14 = 27 bytes. Another seed changes the bytes but not the length. The loop reads four
// characters of the tag.
Bytes FillerTable(const std::string& tag, size_t index, uint8_t seed) {
    // Lengths that are not all multiples of 4, content that differs per tag.
    const size_t length = tag == "CFF " ? 203 : 13 + 7 * index;
    Bytes table(length);
    for (size_t i = 0; i < length; ++i) {
        table[i] = static_cast<uint8_t>(tag[i % 4] + i * 31 + seed * 17 + index);
    }
    return table;
}

}  // namespace

FontSpec SampleFontSpec(const SampleFontOptions& options) {
    FontSpec spec;
    for (size_t i = 0; i < options.tags.size(); ++i) {
        const std::string& tag = options.tags[i];
        if (tag == "head") {
            spec.tables.push_back({tag, MakeHeadTable(options.fontRevision)});
        } else if (tag == "name") {
            spec.tables.push_back(
                {tag, MakeNameTable(StandardNameRecords(options.fifthText, options.serial))});
        } else {
            spec.tables.push_back({tag, FillerTable(tag, i, options.contentSeed)});
        }
    }
    return spec;
}

Bytes SampleFont(const SampleFontOptions& options) {
    return BuildFont(SampleFontSpec(options));
}

std::vector<DirectoryEntry> ReadDirectory(const Bytes& font) {
    std::vector<DirectoryEntry> entries;
    const uint16_t count = GetU16(font, 4);
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = 12 + 16 * i;
        DirectoryEntry e;
        e.tag.assign(font.begin() + static_cast<long>(entry), font.begin() + static_cast<long>(entry + 4));
        e.checkSum = GetU32(font, entry + 4);
        e.offset = GetU32(font, entry + 8);
        e.length = GetU32(font, entry + 12);
        entries.push_back(e);
    }
    return entries;
}

Bytes TableBytes(const Bytes& font, const std::string& tag) {
    for (const DirectoryEntry& entry : ReadDirectory(font)) {
        if (entry.tag == tag) {
            // The addition is done in 64 bits, since offset 0xFFFFFFFC plus length 8 would wrap to
            // 4 in 32 bits and pass the test.
            if (static_cast<uint64_t>(entry.offset) + entry.length > font.size()) {
                throw std::out_of_range("table " + tag + " runs past the font");
            }
            return Bytes(font.begin() + entry.offset, font.begin() + entry.offset + entry.length);
        }
    }
    return {};
}

std::optional<Bytes> NameString(const Bytes& font, uint16_t platformID, uint16_t encodingID,
                                uint16_t languageID, uint16_t nameID) {
    const Bytes name = TableBytes(font, "name");
    // Also covers a font without a name table, for which TableBytes returns no bytes.
    if (name.size() < 6) {
        return std::nullopt;
    }
    const uint16_t count = GetU16(name, 2);
    const uint16_t storage = GetU16(name, 4);
    for (size_t i = 0; i < count; ++i) {
        const size_t record = 6 + 12 * i;
        if (GetU16(name, record) == platformID && GetU16(name, record + 2) == encodingID &&
            GetU16(name, record + 4) == languageID && GetU16(name, record + 6) == nameID) {
            const size_t length = GetU16(name, record + 8);
            const size_t start = storage + GetU16(name, record + 10);
            if (start + length > name.size()) {
                throw std::out_of_range("name string runs past the table");
            }
            return Bytes(name.begin() + static_cast<long>(start),
                         name.begin() + static_cast<long>(start + length));
        }
    }
    return std::nullopt;
}

// The header takes 4 + 32 + 4 + 4 + 1 + 8 = 53 bytes and each record 18, so with nine records the
// first patch block starts at 53 + 162 = 215. The optional fields replace only the stored numbers;
// blocks are written from the real lists, so a test can make counts or offsets disagree with the
// content.
Bytes BuildRevisionFile(const RevisionSpec& spec) {
    Bytes file;
    Bytes magic = Text(spec.magic);
    magic.resize(4, 0);
    file.insert(file.end(), magic.begin(), magic.end());
    Bytes name = Text(spec.fontName);
    if (name.size() > 32) {
        throw std::invalid_argument("font name longer than 32 bytes");
    }
    name.resize(32, 0);
    file.insert(file.end(), name.begin(), name.end());
    PutU32(file, spec.versionLimit);
    PutU32(file, spec.newFontLength);
    file.push_back(spec.tableCount.value_or(static_cast<uint8_t>(spec.records.size())));
    file.resize(file.size() + 8, 0);  // reserved

    const size_t recordsStart = file.size();
    file.resize(recordsStart + 18 * spec.records.size(), 0);

    for (size_t i = 0; i < spec.records.size(); ++i) {
        const RevisionRecord& record = spec.records[i];
        // Zero stays in the record of a table without a patch; a real block cannot start there
        // because the header comes first.
        uint32_t patchOffset = 0;
        if (record.hasPatch) {
            patchOffset = static_cast<uint32_t>(file.size());
            // The signed count keeps its bit pattern, so an override of -1 is stored as
            // 0xFFFFFFFF.
            PutU32(file, static_cast<uint32_t>(
                             record.copyCount.value_or(static_cast<int32_t>(record.copies.size()))));
            for (const CopyOp& copy : record.copies) {
                PutU32(file, copy.sourceOffset);
                PutU32(file, copy.length);
                PutU32(file, copy.targetOffset);
            }
            PutU32(file, static_cast<uint32_t>(
                             record.insertCount.value_or(static_cast<int32_t>(record.inserts.size()))));
            for (const InsertOp& insert : record.inserts) {
                PutU32(file, insert.targetOffset);
                PutU32(file, static_cast<uint32_t>(insert.data.size()));
                file.insert(file.end(), insert.data.begin(), insert.data.end());
            }
        }
        // The record is addressed by index and filled after its block, because the appends above
        // may have moved the vector's storage.
        const size_t at = recordsStart + 18 * i;
        Bytes tag = Text(record.tag);
        tag.resize(4, ' ');
        std::copy(tag.begin(), tag.end(), file.begin() + static_cast<long>(at));
        file[at + 4] = record.directorySlot;
        file[at + 5] = record.offsetRank;
        SetU32(file, at + 6, record.patchOffset.value_or(patchOffset));
        SetU32(file, at + 10, record.newLength);
        SetU32(file, at + 14, record.newOffset);
    }
    return file;
}

namespace {

// The padded extent of a table as the engine carries it: bytes missing at
// the end of the file count as zero.
Bytes PaddedExtent(const Bytes& font, const DirectoryEntry& entry) {
    Bytes out((entry.length + 3u) / 4u * 4u, 0);
    for (size_t i = 0; i < out.size() && entry.offset + i < font.size(); ++i) {
        out[i] = font[entry.offset + i];
    }
    return out;
}

}  // namespace

RevisionSpec RevisionBetween(const Bytes& oldFont, const Bytes& newFont, const std::string& fontName,
                             uint32_t versionLimit) {
    RevisionSpec spec;
    spec.fontName = fontName;
    spec.versionLimit = versionLimit;
    spec.newFontLength = static_cast<uint32_t>(newFont.size());
    const std::vector<DirectoryEntry> oldEntries = ReadDirectory(oldFont);
    const std::vector<DirectoryEntry> newEntries = ReadDirectory(newFont);

    // Lists slots by rising offset; a slot's rank is its place in this list. Offsets 300, 156, 200
    // give the list 1, 2, 0 and so the ranks 2, 0, 1. The stable sort keeps directory order where
    // offsets are equal.
    std::vector<size_t> byOffset(newEntries.size());
    std::iota(byOffset.begin(), byOffset.end(), size_t{0});
    std::stable_sort(byOffset.begin(), byOffset.end(), [&](size_t a, size_t b) {
        return newEntries[a].offset < newEntries[b].offset;
    });

    for (size_t slot = 0; slot < newEntries.size(); ++slot) {
        const DirectoryEntry& entry = newEntries[slot];
        RevisionRecord record;
        record.tag = entry.tag;
        record.directorySlot = static_cast<uint8_t>(slot);
        record.offsetRank = static_cast<uint8_t>(
            std::find(byOffset.begin(), byOffset.end(), slot) - byOffset.begin());
        record.newLength = entry.length;
        record.newOffset = entry.offset;
        const Bytes newTable = PaddedExtent(newFont, entry);
        // Stays false for a tag the old font lacks. Because BuildFont puts a sum over the whole
        // file into head, a change in another table usually makes head differ as well.
        bool unchanged = false;
        for (const DirectoryEntry& old : oldEntries) {
            if (old.tag == entry.tag) {
                unchanged = old.length == entry.length && PaddedExtent(oldFont, old) == newTable;
                break;
            }
        }
        if (!unchanged) {
            record.hasPatch = true;
            // The insert holds the unpadded bytes, so its length equals newLength; copies stays
            // empty and is stored as a count of 0.
            record.inserts.push_back(
                {0, Bytes(newFont.begin() + entry.offset, newFont.begin() + entry.offset + entry.length)});
        }
        spec.records.push_back(std::move(record));
    }
    return spec;
}

}  // namespace kanafix::testing
