// Revision files as the engine reads them, and each table they describe
// patched onto an installed table: the reading must refuse what it cannot
// hold, and every table it builds must be exactly what its operations say.
#include <algorithm>
#include <cstring>

#include "fuzz_support.h"
#include "otf/sfnt_header.h"
#include "otf/table_record.h"
#include "revise/revision_file.h"
#include "revise/table_patch.h"

namespace {

using kanafix::fuzz::Bytes;
using kanafix::fuzz::Check;

constexpr uint32_t kInstalledSize = 8192;

// The installed font the tables are patched onto: bytes that differ from
// their neighbours, so a copy from the wrong place shows.
const Bytes& InstalledImage() {
    static const Bytes image = [] {
        Bytes bytes(kInstalledSize);
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 8));
        }
        return bytes;
    }();
    return image;
}

// The directory entry of the installed table record `index` is patched
// onto: its length follows the record's new length or fills half the image.
Bytes InstalledEntry(const kanafix::revise::RevisionTableRecord& record, size_t index) {
    const uint32_t offset = static_cast<uint32_t>((index * 509) % (kInstalledSize / 2));
    const uint32_t length = index % 2 == 0 ? kInstalledSize / 2 : record.newLength % (kInstalledSize / 2 + 1);
    Bytes entry(kanafix::otf::kDirectoryEntrySize, 0);
    std::memcpy(entry.data(), record.tag, 4);
    for (int i = 0; i < 4; ++i) {
        entry[8 + i] = static_cast<uint8_t>(offset >> (24 - 8 * i));
        entry[12 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    }
    return entry;
}

// The new table as its operations describe it, computed here on its own:
// zeros, then the copies, then the inserts, each in file order.
Bytes ExpectedTable(const kanafix::otf::TableRecord& installed,
                    const kanafix::revise::RevisionTableRecord& record, size_t padded) {
    Bytes table(padded, 0);
    for (const auto& copy : record.copies()) {
        std::copy_n(installed.data + copy->sourceOffset, copy->length, table.begin() + copy->targetOffset);
    }
    for (const auto& insert : record.inserts()) {
        std::copy_n(insert->bytes.begin(), insert->length, table.begin() + insert->targetOffset);
    }
    return table;
}

// Rebuilds the table into a place filled with 0xCC (a byte left unwritten
// shows) and checks it against what its record describes: a carried table
// keeps its installed bytes, a patched one is its copies and inserts on
// zeros; the image's padding is zero and the checksum covers the padded
// table as the operations give it.
void CheckRebuiltTable(const kanafix::otf::TableRecord& table,
                       const kanafix::revise::RevisionTableRecord& record) {
    const uint32_t length = kanafix::revise::RebuiltLength(table, record);
    const size_t padded = (size_t{length} + 3) / 4 * 4;
    Bytes placed(padded, 0xCC);
    const uint32_t checksum = kanafix::revise::RebuildTable(table, record, placed);
    Bytes expected;
    if (record.hasPatch == 0) {
        Check(length == table.length, "an unchanged table keeps its length");
        expected.assign(table.data, table.data + std::min<size_t>(table.availableLength, padded));
        expected.resize(padded, 0);
    } else {
        Check(length == record.newLength, "a patched table takes the record's length");
        expected = ExpectedTable(table, record, padded);
    }
    Check(checksum == kanafix::fuzz::FileWordSum(expected.data(), padded),
          "the checksum is the sum of the padded rebuilt table");
    Check(std::equal(expected.begin(), expected.begin() + length, placed.begin()),
          "the placed table is what its record describes");
    Check(std::all_of(placed.begin() + length, placed.end(), [](uint8_t byte) { return byte == 0; }),
          "the placed padding is zero");
    // Rebuilding again gives the same table.
    Bytes again(padded, 0x33);
    Check(kanafix::revise::RebuildTable(table, record, again) == checksum && again == placed,
          "rebuilding again gives the same table");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kanafix;

    const fuzz::PeakMemory memory;
    revise::RevisionFile file;
    if (!file.ReadFromBytes(Bytes(data, data + size))) {
        fuzz::CheckMemory(memory, size);
        return 0;
    }
    Check(size >= revise::kRevisionHeaderSize && std::memcmp(data, "KRVX", 4) == 0,
          "a file read has the header and the magic");
    Check(file.tables.size() == file.tableCount, "a file read has every record it declares");
    // The revised font holds every table, and at most a short run of zeros
    // follows the last table (or the directory), padded to 4 bytes.
    uint64_t lastEnd = otf::kOffsetTableSize + uint64_t{otf::kDirectoryEntrySize} * file.tableCount;
    for (const auto& record : file.tables) {
        const uint64_t end = uint64_t{record->newOffset} + record->newLength;
        Check(end <= file.newFontLength, "every table of a file read lies inside the revised font");
        lastEnd = std::max(lastEnd, end);
    }
    Check(file.newFontLength <= (lastEnd + 3) / 4 * 4 + revise::kLongestZeroTail,
          "a file read asks for at most a short zero tail beyond its last table");
    fuzz::CheckMemory(memory, size);
    // The assembly takes no revised font larger than the installed font, the
    // file and the zero tail together; with a larger one it patches nothing.
    if (file.newFontLength > revise::LargestRevisedFont(kInstalledSize, size)) {
        return 0;
    }

    const Bytes& image = InstalledImage();
    for (size_t i = 0; i < file.tables.size(); ++i) {
        const revise::RevisionTableRecord& record = *file.tables[i];
        const Bytes entry = InstalledEntry(record, i);
        otf::TableRecord table;
        Check(table.Init(otf::kKindInstalledTable, entry, image), "the installed table can be set up");
        if (!kanafix::revise::RebuildFits(table, record)) {
            continue;
        }
        CheckRebuiltTable(table, record);
    }
    // Each table is patched alone here, so one table's worth at a time.
    fuzz::CheckMemory(memory, size + kInstalledSize);
    return 0;
}
