// The manifest's text (written and read back, and what the reader refuses),
// the pins of a font and the check of a revised image against them, and the
// judgement of a signed manifest and of each revision file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "manifest/font_pins.h"
#include "manifest/host_check.h"
#include "manifest/manifest.h"
#include "manifest/release_record.h"
#include "platform/paths.h"
#include "support/samples_folder.h"
#include "support/fake_platform.h"
#include "support/font_builder.h"
#include "support/temp_dir.h"

namespace kanafix::manifest {
namespace {

using testing::Bytes;

// The span points into the string and copies nothing, so the text has to outlive every use of the
// result.
std::span<const uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

using testing::SamplesFolder;

// Turns the bytes into a string so that a file can be compared with literal text, zero bytes
// included.
std::string FileText(const std::string& path) {
    const Bytes bytes = testing::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A digest's text: the two hex digits 32 times.
std::string Repeat(const std::string& pair) {
    std::string text;
    for (int i = 0; i < 32; ++i) {
        text += pair;
    }
    return text;
}

// The binary partner of Repeat: Digest(0xab) is what the text Repeat("ab") stands for.
platform::Sha256Digest Digest(uint8_t fill) {
    platform::Sha256Digest digest;
    digest.fill(fill);
    return digest;
}

// Most values sit at a limit or need special care: a leap day, a file length beyond 32 bits, a
// font length beyond 31 bits, and names with bytes that must be escaped.
Manifest TwoRevisions() {
    Manifest manifest;
    manifest.keyId = Digest(0xab);
    // Eighteen nines, the largest release the reader takes; a number of 19 digits is refused in
    // RefusesMalformedText.
    manifest.release = 999999999999999999;
    EXPECT_TRUE(ParseDate("2028-02-29", manifest.expires));
    auto second = std::make_shared<RevisionPins>();
    second->fileName = "N-QRZ b%\xE6\x9B\xB8.bin";  // a space, a percent sign and UTF-8
    second->fileLength = 1234567890123;
    second->fileSha256 = Digest(1);
    second->fontName = "Tori vane";
    second->versionLimit = 0x0001199a;
    second->newFontLength = 4000000000u;
    // The tag ends in a space, which also separates fields, so it has to appear in the text as
    // CFF%20.
    TablePin cff{{'C', 'F', 'F', ' '}, 10, Digest(2)};
    TablePin base{{'B', 'A', 'S', 'E'}, 0, Digest(3)};
    second->tables = {cff, base};  // written in tag order
    // Length, digest, limit and tables are left at their defaults, which the expected text shows
    // as zeros and no table line.
    auto first = std::make_shared<RevisionPins>();
    first->fileName = "N-QRZa.krv";
    first->fontName = "Torivane";
    manifest.revisions = {second, first};  // written in name order
    return manifest;
}

TEST(ManifestFormat, WritesAndReadsBack) {
    const std::string text = WriteManifest(TwoRevisions());
    // The order goes by the bytes of the unescaped names: the space in "N-QRZ b" (0x20) comes
    // before the 'a' (0x61) in "N-QRZa". BASE likewise comes before CFF, although it was added
    // after it.
    EXPECT_EQ(text, "kanafix-host-manifest 2\n"
                    "key " + Repeat("ab") + "\n"
                    "release 999999999999999999\n"
                    "expires 2028-02-29\n"
                    "revision N-QRZ%20b%25%E6%9B%B8.bin 1234567890123 " + Repeat("01") + "\n"
                    "font Tori%20vane 0001199a 4000000000\n"
                    "table BASE 0 " + Repeat("03") + "\n"
                    "table CFF%20 10 " + Repeat("02") + "\n"
                    "revision N-QRZa.krv 0 " + Repeat("00") + "\n"
                    "font Torivane 00000000 0\n");
    Manifest read;
    size_t line = 99;
    ASSERT_EQ(ParseManifest(AsBytes(text), read, line), ManifestFault::None) << line;
    EXPECT_EQ(read.keyId, Digest(0xab));
    EXPECT_EQ(read.release, 999999999999999999u);
    EXPECT_EQ(DateText(read.expires), "2028-02-29");
    ASSERT_EQ(read.revisions.size(), 2u);
    // Find takes the name as the file system has it, not the escaped form of the text.
    const std::shared_ptr<const RevisionPins> pins = read.Find("N-QRZ b%\xE6\x9B\xB8.bin");
    ASSERT_TRUE(pins);
    EXPECT_EQ(pins->fileLength, 1234567890123u);
    EXPECT_EQ(pins->fontName, "Tori vane");
    EXPECT_EQ(pins->versionLimit, 0x0001199au);
    EXPECT_EQ(pins->newFontLength, 4000000000u);
    ASSERT_EQ(pins->tables.size(), 2u);
    // Compares exactly four bytes, since a tag fills its field and needs no terminating zero.
    EXPECT_EQ(std::memcmp(pins->tables[1].tag, "CFF ", 4), 0);
    EXPECT_EQ(pins->tables[1].sha256, Digest(2));
    EXPECT_FALSE(read.Find("N-QRZc.krv"));
    // Writing what was read must give the same text again, which also covers the fields not
    // compared one by one above.
    EXPECT_EQ(WriteManifest(read), text);
}

TEST(ManifestFormat, RefusesMalformedText) {
    // Two lines long; head below has four and revision adds two more. The expected line numbers of
    // the cases rest on these counts.
    const std::string keyed = "kanafix-host-manifest 2\nkey " + std::string(64, 'a') + "\n";
    const std::string head = keyed + "release 1\nexpires 2027-01-31\n";
    const std::string digest(64, '0');
    const std::string revision = "revision N-QRZa.krv 10 " + digest + "\nfont Torivane 00010000 100\n";
    struct Case {
        const char* what;
        std::string text;
        ManifestFault fault;
        size_t line;
    };
    const Case cases[] = {
        {"empty", "", ManifestFault::FirstLine, 1},
        {"another version", "kanafix-host-manifest 1\n", ManifestFault::FirstLine, 1},
        {"no key", "kanafix-host-manifest 2\n", ManifestFault::UnknownRecord, 2},
        {"no release", keyed + revision, ManifestFault::UnknownRecord, 3},
        {"release 0", keyed + "release 0\n", ManifestFault::BadField, 3},
        {"a release with a leading zero", keyed + "release 01\n", ManifestFault::BadField, 3},
        {"a release of 19 digits", keyed + "release 1000000000000000000\n", ManifestFault::BadField, 3},
        {"no expiry", keyed + "release 1\n" + revision, ManifestFault::UnknownRecord, 4},
        {"the end after the release", keyed + "release 1\n", ManifestFault::UnknownRecord, 4},
        {"a day that does not exist", keyed + "release 1\nexpires 2027-02-29\n", ManifestFault::BadField, 4},
        {"a date with slashes", keyed + "release 1\nexpires 2027/01/01\n", ManifestFault::BadField, 4},
        {"a date before 1970", keyed + "release 1\nexpires 1969-12-31\n", ManifestFault::BadField, 4},
        {"no final line end", head + revision.substr(0, revision.size() - 1), ManifestFault::NoLineEnd, 6},
        {"a carriage return", head + "revision N-QRZa.krv 10 " + digest + "\r\n", ManifestFault::NoLineEnd, 5},
        {"a revision without its font line", head + "revision N-QRZa.krv 10 " + digest + "\n",
         ManifestFault::UnknownRecord, 6},
        {"an unknown record", head + revision + "comment x\n", ManifestFault::UnknownRecord, 7},
        {"a table before any revision", head + "table head 54 " + digest + "\n", ManifestFault::UnknownRecord, 5},
        {"two spaces", head + "revision N-QRZa.krv  10 " + digest + "\n", ManifestFault::BadField, 5},
        {"a leading zero", head + "revision N-QRZa.krv 010 " + digest + "\n", ManifestFault::BadField, 5},
        {"an upper-case digest", head + "revision N-QRZa.krv 10 " + std::string(64, 'A') + "\n",
         ManifestFault::BadField, 5},
        {"a short digest", head + "revision N-QRZa.krv 10 " + digest.substr(1) + "\n", ManifestFault::BadField, 5},
        {"a name with a folder", head + "revision a/N-QRZa.krv 10 " + digest + "\n", ManifestFault::BadField, 5},
        {"an escape of a plain byte", head + "revision N-QRZ%61.krv 10 " + digest + "\n", ManifestFault::BadField, 5},
        {"a cut escape", head + "revision N-QRZa%2 10 " + digest + "\n", ManifestFault::BadField, 5},
        {"a font name over 32 bytes",
         head + "revision N-QRZa.krv 10 " + digest + "\nfont " + std::string(33, 'x') + " 00010000 100\n",
         ManifestFault::BadField, 6},
        {"a short version limit", head + "revision N-QRZa.krv 10 " + digest + "\nfont T 10000 100\n",
         ManifestFault::BadField, 6},
        {"a font length over 32 bits",
         head + "revision N-QRZa.krv 10 " + digest + "\nfont T 00010000 4294967296\n", ManifestFault::BadField, 6},
        {"a tag of three bytes", head + revision + "table CFF 10 " + digest + "\n", ManifestFault::BadField, 7},
        {"tables out of order", head + revision + "table head 1 " + digest + "\ntable cmap 1 " + digest + "\n",
         ManifestFault::OutOfOrder, 8},
        {"a table twice", head + revision + "table head 1 " + digest + "\ntable head 1 " + digest + "\n",
         ManifestFault::OutOfOrder, 8},
        {"a revision file twice", head + revision + revision, ManifestFault::OutOfOrder, 7},
    };
    for (const Case& c : cases) {
        Manifest manifest;
        // Lines count from 1, so a 0 left here would show that the reader reported no line.
        size_t line = 0;
        EXPECT_EQ(ParseManifest(AsBytes(c.text), manifest, line), c.fault) << c.what;
        EXPECT_EQ(line, c.line) << c.what;
    }
}

TEST(FontPins, ARevisedImageMatchesItsPinsWhateverItsNameTableAndChecksums) {
    const Bytes font = testing::SampleFont();
    otf::FontView view;
    ASSERT_TRUE(view.Parse(font));
    RevisionPins pins;
    // The length of the whole file is pinned besides the tables, and is checked separately below.
    pins.newFontLength = static_cast<uint32_t>(font.size());
    ASSERT_TRUE(PinTables(view, pins.tables));
    EXPECT_EQ(pins.tables.size(), 8u);  // every table but 'name'
    std::string what;
    EXPECT_EQ(CheckPinnedTables(font, pins, what), PinCheck::Match);

    // The installed copy's name table (its serial) and the checksums that
    // follow from it are not pinned.
    const testing::DirectoryEntry* name = nullptr;
    const testing::DirectoryEntry* head = nullptr;
    const testing::DirectoryEntry* cmap = nullptr;
    // Stays alive to the end of the test because name, head and cmap point into it. The loop takes
    // its entries by reference for the same reason: the address of a copy would be dead after each
    // turn.
    const std::vector<testing::DirectoryEntry> directory = testing::ReadDirectory(font);
    for (const auto& entry : directory) {
        name = entry.tag == "name" ? &entry : name;
        head = entry.tag == "head" ? &entry : head;
        cmap = entry.tag == "cmap" ? &entry : cmap;
    }
    ASSERT_TRUE(name && head && cmap);
    Bytes other = font;
    // The last byte of the name table. Flipping all of its bits makes sure that the value really
    // changes.
    other[name->offset + name->length - 1] ^= 0xff;
    // Bytes 8 to 11 of head hold checkSumAdjustment, which depends on the whole file and so
    // changes with the name table. The rest of head stays pinned, as the fontRevision case shows.
    other[head->offset + 8] ^= 0xff;
    // The font header takes 12 bytes, and an entry starts with a tag of 4 bytes followed by its
    // checksum.
    other[12 + 4] ^= 0xff;  // the first directory entry's checksum
    EXPECT_EQ(CheckPinnedTables(other, pins, what), PinCheck::Match);

    struct Case {
        const char* what;
        size_t at;
        const char* table;
    };
    const Case changes[] = {
        {"a byte of cmap", cmap->offset, "cmap"},
        {"head's fontRevision", head->offset + 4, "head"},
        {"cmap's length in the directory", 0, "cmap"},
    };
    for (const Case& change : changes) {
        Bytes changed = font;
        // Offset 0 lies in the font header and can't be the start of a table, so it serves as the
        // mark for the case that edits the directory instead.
        if (change.at == 0) {
            for (size_t i = 0; i < directory.size(); ++i) {
                if (directory[i].tag == "cmap") {
                    // An entry has 16 bytes and ends with its length, highest byte first, so this
                    // is the length's lowest byte. For entry 2 it is byte 12 + 32 + 15 = 59.
                    changed[12 + 16 * i + 15] -= 1;
                }
            }
        } else {
            changed[change.at] ^= 0x01;
        }
        EXPECT_EQ(CheckPinnedTables(changed, pins, what), PinCheck::Differs) << change.what;
        EXPECT_EQ(what, change.table) << change.what;
    }
    RevisionPins longer = pins;
    // The tables still match here, so only the file length can differ, and it is reported by that
    // word instead of a tag.
    longer.newFontLength += 4;
    EXPECT_EQ(CheckPinnedTables(font, longer, what), PinCheck::Differs);
    EXPECT_EQ(what, "length");
    RevisionPins extra = pins;
    // A pinned table that the font lacks must count as a difference too, even with length 0. A
    // check that went only through the font's own tables would miss it.
    extra.tables.push_back({{'z', 'z', 'z', 'z'}, 0, {}});
    EXPECT_EQ(CheckPinnedTables(font, extra, what), PinCheck::Differs);
    EXPECT_EQ(what, "zzzz");
}

TEST(HostCheck, TheSampleIsSignedAndEveryChangeIsRefusedForItsReason) {
    const Bytes manifest = testing::ReadFileBytes(SamplesFolder() + "host/kanafix-manifest.txt");
    const Bytes signature = testing::ReadFileBytes(SamplesFolder() + "host/kanafix-manifest.sig");
    HostTrust trust = CheckSignedManifest(manifest, signature);
    ASSERT_EQ(trust.status, HostStatus::Verified);
    ASSERT_TRUE(trust.key);
    EXPECT_EQ(trust.key->name, "sample-public-key.pem");
    EXPECT_EQ(trust.manifest->revisions.size(), 2u);

    Bytes changedManifest = manifest;
    // The last byte is the line end, so the one before it is the last digit of the final digest.
    // The key line stays as it was, and the refusal is for the signature.
    changedManifest[changedManifest.size() - 2] ^= 0x01;  // a digit of a digest
    EXPECT_EQ(CheckSignedManifest(changedManifest, signature).refusal, HostRefusal::BadSignature);
    Bytes otherKey = manifest;
    // The length of this text is the offset of the key's first digit. With another key id no known
    // key is found, and that is reported before the signature is looked at.
    otherKey[std::string("kanafix-host-manifest 2\nkey ").size()] ^= 0x01;
    EXPECT_EQ(CheckSignedManifest(otherKey, signature).refusal, HostRefusal::UnknownKey);
    // Only the key line is read before the signature is checked: a body
    // that would not parse is refused for the signature, unparsed.
    Bytes unparsable = manifest;
    for (const char c : std::string("comment x\n")) {
        unparsable.push_back(static_cast<uint8_t>(c));
    }
    EXPECT_EQ(CheckSignedManifest(unparsable, signature).refusal, HostRefusal::BadSignature);
    Bytes malformed = manifest;
    malformed[0] = 'K';
    trust = CheckSignedManifest(malformed, signature);
    EXPECT_EQ(trust.refusal, HostRefusal::ManifestMalformed);
    EXPECT_EQ(trust.line, 1u);
    Bytes changedSignature = signature;
    // The signature can still be decoded after this change, so it fails in the check itself and
    // not as malformed.
    changedSignature[10] ^= 0x01;
    EXPECT_EQ(CheckSignedManifest(manifest, changedSignature).refusal, HostRefusal::BadSignature);
    // Goes back to the untouched signature, so that the next change is again the only one.
    changedSignature = signature;
    changedSignature[1] ^= 0x01;  // the DER length
    EXPECT_EQ(CheckSignedManifest(manifest, changedSignature).refusal, HostRefusal::SignatureMalformed);
}

TEST(ManifestFormat, DatesAreDaysOfTheGregorianCalendar) {
    struct Case {
        const char* text;
        bool valid;
        int64_t day;
    };
    // Days count from 1970-01-01 as day 0. For 2000-02-29 that is 30 * 365 = 10950, plus 7 leap
    // days, plus 59 days of the year 2000, which gives 11016. 2100 is no leap year, because a
    // century must be divisible by 400. Signs, blanks and short fields are refused even where the
    // number would make sense.
    const Case cases[] = {
        {"1970-01-01", true, 0},      {"2000-02-29", true, 11016},   {"2024-12-31", true, 20088},
        {"9999-12-31", true, 2932896}, {"2100-02-29", false, 0},     {"2023-02-29", false, 0},
        {"2024-04-31", false, 0},     {"2024-13-01", false, 0},      {"2024-00-10", false, 0},
        {"1969-12-31", false, 0},     {"2024-1-01", false, 0},       {"2024-01-01 ", false, 0},
        {"+024-01-01", false, 0},
    };
    for (const Case& c : cases) {
        // Day 0 is a valid result, so the start value has to be one that no valid date gives.
        int64_t day = -1;
        EXPECT_EQ(ParseDate(c.text, day), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(day, c.day) << c.text;
            EXPECT_EQ(DateText(day), c.text);
        }
    }
    // A day runs from midnight UTC to the second before the next.
    EXPECT_EQ(DayOf(20088 * int64_t{86400} + 86399), 20088);
    // Day 20088 is 2024-12-31, so one second later day 20089 begins, the first of 2025.
    EXPECT_EQ(DayOf(20089 * int64_t{86400}), 20089);
}

// The sample's signed folder (release 1, last day 2099-12-31) on a machine
// whose clock and state the test sets.
struct MachineWithState {
    // The order of the members matters: folder needs dir, and scoped needs machine. Destruction
    // runs the other way, so scoped is gone before the machine it was given.
    testing::TempDir dir;
    std::string folder = platform::WithTrailingSeparator(dir.MakeFolder("host"));
    testing::FakeMachine machine;
    platform::ScopedMachine scoped{machine};
    MachineWithState() {
        for (const char* name : {"kanafix-manifest.txt", "kanafix-manifest.sig"}) {
            dir.Write(std::string("host/") + name, testing::ReadFileBytes(SamplesFolder() + "host/" + name));
        }
        // Only names the state folder and does not create it, so each test starts on a machine
        // where no release was ever recorded.
        machine.stateFolder = platform::WithTrailingSeparator(dir.Join("state"));
    }
    uint64_t Applied() {
        // Not 0, because 0 is the answer for a machine with nothing recorded and must be told
        // apart from a value left unset.
        uint64_t release = 99;
        platform::FileFailure failure;
        EXPECT_TRUE(ReadAppliedRelease(release, failure)) << failure.reason;
        return release;
    }
};

TEST(HostCheck, TheMachinesStateFolderIsOnlyForAdministrators) {
    // The environment variable moves the folder, so the fixed paths expected below would not hold.
    if (std::getenv("KANAFIX_STATE_FOLDER") != nullptr) {
        GTEST_SKIP() << "the state folder is moved by the environment";
    }
    // The real machine, not a fake, since its own choice of folder is what is tested.
    platform::SystemMachine machine;
#ifdef _WIN32
    const std::string folder = machine.StateFolder();
    // Searched for inside the path and without the drive letter, which can differ between
    // machines.
    EXPECT_NE(folder.find(":\\ProgramData\\Kanafix\\"), std::string::npos) << folder;
#else
    EXPECT_EQ(machine.StateFolder(), "/var/lib/kanafix/");
#endif
}

TEST(HostCheck, AnExpiredManifestIsRefusedFromTheDayAfterItsLastDay) {
    MachineWithState m;
    m.machine.now = 4102444799;  // 2099-12-31 23:59:59 UTC
    HostTrust trust = CheckHostFolder(m.folder, false);
    EXPECT_EQ(trust.status, HostStatus::Verified);
    EXPECT_EQ(trust.release, 1u);
    EXPECT_EQ(DateText(trust.expires), "2099-12-31");
    // One second on it is 2100-01-01, day 47482, and the last valid day was 47481.
    m.machine.now += 1;
    trust = CheckHostFolder(m.folder, false);
    EXPECT_EQ(trust.status, HostStatus::Refused);
    EXPECT_EQ(trust.refusal, HostRefusal::Expired);
    // A refused folder hands out no manifest, so a caller can't go on with its pins by mistake.
    EXPECT_FALSE(trust.manifest);
}

TEST(HostCheck, TheReleaseAppliedOnlyGoesUpUnlessAnOlderOneIsAllowed) {
    MachineWithState m;
    EXPECT_EQ(m.Applied(), 0u);  // nothing recorded: no state folder yet
    EXPECT_EQ(CheckHostFolder(m.folder, false).status, HostStatus::Verified);

    platform::FileFailure failure;
    // The second argument says whether a lower number may replace a higher one. This first record
    // also has to create the state folder.
    ASSERT_TRUE(RecordAppliedRelease(3, false, failure)) << failure.reason;
    EXPECT_EQ(m.Applied(), 3u);
    HostTrust trust = CheckHostFolder(m.folder, false);
    // The sample is release 1 and the machine has already applied 3. Both numbers are returned, so
    // that a message can name them.
    EXPECT_EQ(trust.refusal, HostRefusal::OlderRelease);
    EXPECT_EQ(trust.release, 1u);
    EXPECT_EQ(trust.appliedRelease, 3u);
    // The policy lets the older release through for this check alone; the recorded number is still
    // 3 afterwards.
    EXPECT_EQ(CheckHostFolder(m.folder, false, ReleasePolicy{true}).status, HostStatus::Verified);

    // Not lowering the number counts as success: the call returns true and 3 stays.
    ASSERT_TRUE(RecordAppliedRelease(2, false, failure));
    EXPECT_EQ(m.Applied(), 3u);  // never lowered by itself
    ASSERT_TRUE(RecordAppliedRelease(2, true, failure));
    EXPECT_EQ(m.Applied(), 2u);  // the explicit choice lowers it
    ASSERT_TRUE(RecordAppliedRelease(5, false, failure));
    EXPECT_EQ(m.Applied(), 5u);
    // Earlier records are replaced, not kept: after 3, 2 and 5 the file holds a single line.
    EXPECT_EQ(FileText(m.dir.Join("state/state")), "release 5\n");
}

TEST(HostCheck, AStateFileThatCannotBeTrustedRefusesTheSignedFolder) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Each text comes close to a record but is not exactly one. The last begins with a valid line
    // and is then padded to ten bytes over the size limit.
    const Case cases[] = {
        {"not a record", "hello\n"},
        {"a leading zero", "release 01\n"},
        {"no line end", "release 1"},
        {"too large", "release 1\n" + std::string(platform::kLargestStateFile, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MachineWithState m;
        m.dir.Write("state/state", c.text);
        const HostTrust trust = CheckHostFolder(m.folder, false);
        // A damaged record must not pass for an absent one: that would read as release 0, and a
        // folder of any age would be accepted.
        EXPECT_EQ(trust.refusal, HostRefusal::StateUnreadable);
        EXPECT_TRUE(trust.stateFailure.Failed());
        // Nor is anything recorded over it.
        platform::FileFailure failure;
        // The old text has to survive byte for byte, since writing 7 over it would hide that the
        // state was damaged.
        EXPECT_FALSE(RecordAppliedRelease(7, false, failure));
        EXPECT_EQ(FileText(m.dir.Join("state/state")), c.text);
    }
#ifndef _WIN32
    // A state folder that others may write is not the machine's own.
    MachineWithState m;
    // The record itself is valid here, so the permissions are the only possible reason for the
    // refusal.
    m.dir.Write("state/state", std::string("release 1\n"));
    std::filesystem::permissions(m.dir.Join("state"), std::filesystem::perms::all);
    EXPECT_EQ(CheckHostFolder(m.folder, false).refusal, HostRefusal::StateUnreadable);
#endif
}

TEST(HostCheck, AFolderIsUnsignedOnlyWithoutAManifest) {
    testing::FakeMachine machine;
    platform::ScopedMachine scoped(machine);
    testing::TempDir dir;
    const std::string folder = platform::WithTrailingSeparator(dir.MakeFolder("host"));
    // The second argument tells whether a manifest is required; the same empty folder is merely
    // unsigned without it and refused with it.
    EXPECT_EQ(CheckHostFolder(folder, false).status, HostStatus::Unsigned);
    // A vendor build that requires a manifest refuses the same folder.
    const HostTrust required = CheckHostFolder(folder, true);
    EXPECT_EQ(required.status, HostStatus::Refused);
    EXPECT_EQ(required.refusal, HostRefusal::ManifestRequired);
    EXPECT_EQ(required.file, platform::JoinPath(folder, "kanafix-manifest.txt"));
    // Only the manifest is put in place. With its signature missing the folder must be refused and
    // not count as unsigned, or the loss of one file would switch the checks off.
    dir.Write("host/kanafix-manifest.txt", testing::ReadFileBytes(SamplesFolder() + "host/kanafix-manifest.txt"));
    HostTrust trust = CheckHostFolder(folder);
    EXPECT_EQ(trust.refusal, HostRefusal::SignatureMissing);
    EXPECT_EQ(trust.file, platform::JoinPath(folder, "kanafix-manifest.sig"));
    dir.Write("host/kanafix-manifest.sig", testing::ReadFileBytes(SamplesFolder() + "host/kanafix-manifest.sig"));
    EXPECT_EQ(CheckHostFolder(folder).status, HostStatus::Verified);
    EXPECT_EQ(CheckHostFolder(folder, true).status, HostStatus::Verified);
}

TEST(HostCheck, ARevisionFileIsTakenOnlyAsListed) {
    const Bytes file = testing::Text("revision file bytes");
    auto pins = std::make_shared<RevisionPins>();
    pins->fileName = "N-QRZa.krv";
    pins->fileLength = file.size();
    // Computed from the very bytes the cases use, so that the first case can match.
    ASSERT_TRUE(platform::Sha256Of(file, pins->fileSha256));
    pins->fontName = "Torivane";
    pins->versionLimit = 0x00010000;
    Manifest manifest;
    manifest.revisions = {pins};

    Bytes changed = file;
    // Keeps the length, so the digest has to find the change.
    changed[3] ^= 0x01;
    Bytes longer = file;
    // Length and digest both differ now; the expected verdict shows that the length is compared
    // first.
    longer.push_back(0);
    struct Case {
        const char* what;
        std::string name;
        // Refers to file, changed or longer above, which have to outlive the table of cases.
        const Bytes& bytes;
        std::string fontName;
        uint32_t limit;
        FileVerdict verdict;
    };
    // The font name and the limit are passed in beside the bytes, so the last two cases can differ
    // in them while length and digest still match.
    const Case cases[] = {
        {"as listed", "N-QRZa.krv", file, "Torivane", 0x00010000, FileVerdict::Listed},
        {"another name", "N-QRZb.krv", file, "Torivane", 0x00010000, FileVerdict::NotListed},
        {"a byte changed", "N-QRZa.krv", changed, "Torivane", 0x00010000, FileVerdict::DigestDiffers},
        {"a byte more", "N-QRZa.krv", longer, "Torivane", 0x00010000, FileVerdict::LengthDiffers},
        {"another font name", "N-QRZa.krv", file, "Torivan", 0x00010000, FileVerdict::HeaderDiffers},
        {"another limit", "N-QRZa.krv", file, "Torivane", 0x00010001, FileVerdict::HeaderDiffers},
    };
    for (const Case& c : cases) {
        std::shared_ptr<const RevisionPins> found;
        EXPECT_EQ(CheckRevisionFile(manifest, c.name, c.bytes, c.fontName, c.limit, found), c.verdict) << c.what;
        // The pins are handed out for a listed file alone; after any other verdict the pointer
        // stays null.
        EXPECT_EQ(found != nullptr, c.verdict == FileVerdict::Listed) << c.what;
    }
}

}  // namespace
}  // namespace kanafix::manifest
