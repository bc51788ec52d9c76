/*
 * Writes and reads the record of kept font copies, as lines of seven tab-separated fields. The
 * Format functions and the Parse functions mirror each other through AppendLine and ParseLine, so
 * a change to one side needs the same change to the other. ReadBackupRecord gathers the entries in
 * order of age: the single record file, then the entry files beside it, then those of the run
 * folders. OriginalCopies relies on the run name each entry carries to pick the oldest copy of a
 * font.
 */
#include "backup/backup_record.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <utility>

#include "manifest/line_format.h"
#include "platform/crypto.h"
#include "platform/paths.h"

namespace kanafix::backup {
namespace {

// Both first lines are compared byte for byte, so a text that starts with anything else is refused
// as a whole.
constexpr std::string_view kFirstLine = "kanafix backup record 1";
constexpr std::string_view kEntryFirstLine = "kanafix backup entry 1";
std::optional<std::string> Unescaped(std::string_view text) {
    return lineformat::Unescaped(text, lineformat::Escaping::ControlBytes, false);
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base = 10) {
    // The whole field must be the number: "12x" stops before the end and is refused, as are an
    // empty field and a value too large for Number.
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value, base);
    return !text.empty() && error == std::errc() && at == end;
}

// The fields are, in order, the copy's place, the installed path, the folder's device and index,
// owner, group and mode. One bad field refuses the line; no half-filled entry is returned.
std::optional<BackupEntry> ParseLine(std::string_view line) {
    const std::vector<std::string_view> fields = lineformat::SplitFields(line, '\t');
    if (fields.size() != 7) {
        return std::nullopt;
    }
    BackupEntry entry;
    const std::optional<std::string> installed = Unescaped(fields[1]);
    if (!installed || installed->empty()) {
        return std::nullopt;
    }
    // Split before unescaping: an escaped separator stays in its name, and
    // such a name is refused.
    for (const std::string_view escaped : lineformat::SplitFields(fields[0], '/')) {
        std::optional<std::string> name = Unescaped(escaped);
        if (!name || !platform::IsPlainName(*name)) {
            return std::nullopt;
        }
        entry.copy.push_back(std::move(*name));
    }
    entry.installed = *installed;
    // The mode is read in octal, as AppendLine writes it: "644" gives 420. Anything above 07777
    // has bits beyond the permission and set-id bits and is refused.
    if (!ParseNumber(fields[2], entry.folder.device) || !ParseNumber(fields[3], entry.folder.index) ||
        !ParseNumber(fields[4], entry.owner) || !ParseNumber(fields[5], entry.group) ||
        !ParseNumber(fields[6], entry.mode, 8) || entry.mode > 07777) {
        return std::nullopt;
    }
    return entry;
}

// The copy's names joined by '/' (the form the record writes, unescaped).
std::string CopyPlace(const std::vector<std::string>& copy) {
    std::string place;
    for (const std::string& name : copy) {
        place += place.empty() ? "" : "/";
        place += name;
    }
    return place;
}

// Tabs and line ends separate fields and lines, so both paths are escaped before they go in; a
// control byte in a font's name would otherwise split the line when it is read back.
void AppendLine(std::string& text, const BackupEntry& entry) {
    lineformat::AppendEscaped(text, CopyPlace(entry.copy), lineformat::Escaping::ControlBytes);
    text += '\t';
    lineformat::AppendEscaped(text, entry.installed, lineformat::Escaping::ControlBytes);
    char mode[8];
    // to_chars writes no terminating zero, so the string below is made from the start and the
    // returned end.
    const auto end = std::to_chars(mode, mode + sizeof mode, entry.mode, 8).ptr;
    text += '\t' + std::to_string(entry.folder.device) + '\t' + std::to_string(entry.folder.index) + '\t' +
            std::to_string(entry.owner) + '\t' + std::to_string(entry.group) + '\t' + std::string(mode, end) + '\n';
}

// The text after `firstLine` and its line end, when `text` starts with them
// and ends with a line end.
std::optional<std::string_view> AfterFirstLine(std::string_view text, std::string_view firstLine) {
    // The size is compared before the byte after the first line is looked at, which would
    // otherwise lie past the end. The closing line end shows that the last line was not cut short.
    // A text of just the first line and its line end gives an empty rest, not nullopt.
    if (!text.starts_with(firstLine) || text.size() == firstLine.size() || text[firstLine.size()] != '\n' ||
        !text.ends_with('\n')) {
        return std::nullopt;
    }
    text.remove_prefix(firstLine.size() + 1);
    return text;
}

// A run's name without its suffix: the prefix, "YYYYMMDDTHHMMSS.NNNNNNNNNZ".
constexpr size_t kRunStampSize = sizeof kBackupRunPrefix - 1 + 26;

// True for an empty text as well; IsBackupRunName passes pieces of fixed length.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number after a run's stamp: 1 for none, 0 when it is no suffix.
unsigned RunAttempt(std::string_view name) {
    // The min keeps substr from throwing on a name shorter than a stamp.
    std::string_view suffix = name.substr(std::min(name.size(), kRunStampSize));
    if (suffix.empty()) {
        return 1;
    }
    unsigned attempt = 0;
    // Each attempt has one spelling only: "-2" gives 2, while "-1", "-02" and "-" give 0. Ten
    // characters are the dash and nine digits, so the largest number, 999999999, fits an unsigned
    // of 32 bits.
    if (suffix.size() < 2 || suffix.size() > 10 || suffix[0] != '-' || suffix[1] == '0' ||
        !ParseNumber(suffix.substr(1), attempt) || attempt < 2) {
        return 0;
    }
    return attempt;
}

// Accepts the form BackupEntryFileName makes: two lowercase hex digits for each digest byte, then
// the suffix. Other files in the folder are passed over without being reported as left out.
bool IsEntryFileName(std::string_view name) {
    constexpr size_t kDigits = 2 * platform::kSha256Size;
    if (name.size() != kDigits + sizeof kBackupEntrySuffix - 1 || !name.ends_with(kBackupEntrySuffix)) {
        return false;
    }
    return std::all_of(name.begin(), name.begin() + kDigits,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Reads the whole regular file `name` of `folder`, which only this user may
// change, into `text`; Damaged when it is larger than `maxSize`.
RecordRead ReadSmallFile(platform::OpenFolder& folder, const std::string& name, uint64_t maxSize,
                         std::string& text, platform::FileFailure& failure) {
    std::unique_ptr<platform::ReadableFile> file;
    if (folder.OpenFile(name, file, &failure) != platform::FileStatus::Ok) {
        return RecordRead::Unreadable;
    }
    // The attributes are those of the file already open, so the check and the read concern the
    // same file even if the name is given to another one meanwhile.
    if (!platform::Files().OnlyThisUserMayChange(file->Attributes())) {
        return RecordRead::Untrusted;
    }
    // Checked before the buffer is made, so the size of a file cannot ask for more memory than the
    // caller's limit.
    if (file->Size() > maxSize) {
        return RecordRead::Damaged;
    }
    try {
        text.resize(static_cast<size_t>(file->Size()));
    } catch (const std::bad_alloc&) {
        failure = {platform::FileStep::ReadBackupRecord, "not enough memory"};
        return RecordRead::Unreadable;
    }
    if (!file->ReadAt(0, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()))) {
        failure = {platform::FileStep::ReadBackupRecord, "the file ended early or could not be read"};
        return RecordRead::Unreadable;
    }
    return RecordRead::Ok;
}

// The entries of the entry files in `held` (sorted by installed font), each
// file that is not one whole entry named in `leftOut`.
RecordRead ReadEntryFiles(platform::OpenFolder& held, std::vector<BackupEntry>& entries,
                          platform::FileFailure& failure, std::vector<std::string>* leftOut) {
    if (!platform::Files().OnlyThisUserMayChange(held.Attributes())) {
        return RecordRead::Untrusted;
    }
    const std::unique_ptr<platform::FolderListing> listing = held.List();
    if (!listing) {
        failure = {platform::FileStep::ListBackupRecordEntries, "the folder could not be listed"};
        return RecordRead::Unreadable;
    }
    std::vector<std::string> names;
    platform::FolderEntry item;
    while (listing->Next(item)) {
        if (IsEntryFileName(item.name)) {
            names.push_back(item.name);
        }
    }
    // The listing is read to its end before the first file is opened, and the sort below makes the
    // result follow the fonts' paths instead of the listing's order.
    for (const std::string& name : names) {
        std::string text;
        const RecordRead read = ReadSmallFile(held, name, kBackupEntryMaxSize, text, failure);
        // A file that cannot be read, or that others may change, ends the whole read. A damaged
        // one, too large or not parsed, costs only its own entry and is named in leftOut.
        if (read == RecordRead::Unreadable || read == RecordRead::Untrusted) {
            return read;
        }
        std::optional<BackupEntry> entry = read == RecordRead::Ok ? ParseBackupEntry(text) : std::nullopt;
        if (!entry) {
            if (leftOut != nullptr) {
                leftOut->push_back(name);
            }
            continue;
        }
        entries.push_back(std::move(*entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const BackupEntry& a, const BackupEntry& b) { return a.installed < b.installed; });
    return RecordRead::Ok;
}

}  // namespace

std::string FormatBackupRecord(const std::vector<BackupEntry>& entries) {
    std::string text(kFirstLine);
    text += '\n';
    for (const BackupEntry& entry : entries) {
        AppendLine(text, entry);
    }
    return text;
}

std::string FormatBackupEntry(const BackupEntry& entry) {
    std::string text(kEntryFirstLine);
    text += '\n';
    AppendLine(text, entry);
    return text;
}

// Takes exactly one line: an entry text with none, or with a second one, is refused.
std::optional<BackupEntry> ParseBackupEntry(std::string_view text) {
    std::optional<std::string_view> line = AfterFirstLine(text, kEntryFirstLine);
    // The empty check must come before remove_suffix, which may not be called on an empty view.
    if (!line || line->empty()) {
        return std::nullopt;
    }
    line->remove_suffix(1);  // its line end
    if (line->find('\n') != std::string_view::npos) {
        return std::nullopt;
    }
    return ParseLine(*line);
}

// The name depends on the copy's place alone, so the same place gives the same file name, of the
// same length however long the path is. An empty result means that the digest could not be made;
// BackupKeeper::Keep tests for it.
std::string BackupEntryFileName(const std::vector<std::string>& copy) {
    const std::string place = CopyPlace(copy);
    platform::Sha256Digest digest;
    if (!platform::Sha256Of(std::span(reinterpret_cast<const uint8_t*>(place.data()), place.size()), digest)) {
        return {};
    }
    std::string name;
    for (const uint8_t byte : digest) {
        // High half first: the byte 0x3f becomes "3f".
        name += "0123456789abcdef"[byte >> 4];
        name += "0123456789abcdef"[byte & 15];
    }
    return name + kBackupEntrySuffix;
}

// Stricter than the reading of entry files: one line that cannot be parsed refuses the whole
// record.
std::optional<std::vector<BackupEntry>> ParseBackupRecord(std::string_view text) {
    const std::optional<std::string_view> lines = AfterFirstLine(text, kFirstLine);
    if (!lines) {
        return std::nullopt;
    }
    text = *lines;
    std::vector<BackupEntry> entries;
    if (text.empty()) {
        return entries;  // no copy kept yet
    }
    // Taken off so that no empty line follows the last one, since ParseLine would refuse it.
    text.remove_suffix(1);  // the last line's end
    for (const std::string_view line : lineformat::SplitFields(text, '\n')) {
        std::optional<BackupEntry> entry = ParseLine(line);
        if (!entry) {
            return std::nullopt;
        }
        entries.push_back(std::move(*entry));
    }
    return entries;
}

namespace {

// The entry files in DIR itself, after the lines of the record of the
// earlier form in `entries`.
RecordRead ReadDirEntries(platform::OpenFolder& folder, std::vector<BackupEntry>& entries,
                          platform::FileFailure& failure, std::vector<std::string>* leftOut) {
    const std::unique_ptr<platform::OpenFolder> held = folder.OpenSubfolder(kBackupEntriesName);
    if (!held) {
        failure = {platform::FileStep::OpenBackupRecordEntries, "it is no folder or cannot be opened"};
        return RecordRead::Unreadable;
    }
    std::vector<BackupEntry> kept;
    const RecordRead read = ReadEntryFiles(*held, kept, failure, leftOut);
    if (read != RecordRead::Ok) {
        return read;
    }
    // An entry file is newer than the record of the earlier form: its
    // copy's line there gives way to it.
    std::map<std::vector<std::string>, size_t> byCopy;
    // Positions are kept, not pointers, because the push_back below may move the entries. Should
    // two lines name the same copy, the later one is found.
    for (size_t i = 0; i < entries.size(); ++i) {
        byCopy[entries[i].copy] = i;
    }
    for (BackupEntry& entry : kept) {
        const auto earlier = byCopy.find(entry.copy);
        if (earlier != byCopy.end()) {
            entries[earlier->second] = std::move(entry);
        } else {
            entries.push_back(std::move(entry));
        }
    }
    return RecordRead::Ok;
}

// The entries of one run folder `name` of DIR (opened through `folder`),
// each given the run; `recorded` set when the run has a folder of entries
// (a run stopped before it made one has none).
RecordRead ReadRunEntries(platform::OpenFolder& folder, const std::string& name, std::vector<BackupEntry>& entries,
                          bool& recorded, platform::FileFailure& failure, std::vector<std::string>* leftOut) {
    const std::unique_ptr<platform::OpenFolder> run = folder.OpenSubfolder(name);
    if (!run) {
        failure = {platform::FileStep::OpenBackupFolder, "'" + name + "' is no folder or cannot be opened"};
        return RecordRead::Unreadable;
    }
    if (!platform::Files().OnlyThisUserMayChange(run->Attributes())) {
        return RecordRead::Untrusted;
    }
    const std::unique_ptr<platform::OpenFolder> held = run->OpenSubfolder(kBackupEntriesName);
    // Not an error: the run adds nothing, and recorded keeps the value it had, so one flag can be
    // carried across several runs.
    if (!held) {
        return RecordRead::Ok;
    }
    recorded = true;
    std::vector<BackupEntry> kept;
    // Collected apart from leftOut because these are bare file names; below they get the run and
    // entries folders in front, to tell runs apart.
    std::vector<std::string> torn;
    const RecordRead read = ReadEntryFiles(*held, kept, failure, &torn);
    if (read != RecordRead::Ok) {
        return read;
    }
    for (BackupEntry& entry : kept) {
        // Entries read from DIR itself keep an empty run, which RunKeptEarlier places before the
        // named ones.
        entry.run = name;
        entries.push_back(std::move(entry));
    }
    if (leftOut != nullptr) {
        for (const std::string& file : torn) {
            leftOut->push_back(platform::JoinPath(platform::JoinPath(name, kBackupEntriesName), file));
        }
    }
    return RecordRead::Ok;
}

}  // namespace

std::string BackupRunName(int64_t seconds, uint32_t nanoseconds, unsigned attempt) {
    using namespace std::chrono;
    const sys_seconds at{std::chrono::seconds(seconds)};
    // Rounding down, not towards zero, keeps the time of day positive before 1970 too: -1 second
    // is 19691231T235959.
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> time{at - day};
    char stamp[48];
    // The fields have fixed widths, so comparing stamps as text compares times. Second 0 with 5
    // nanoseconds gives "19700101T000000.000000005Z", the 26 characters that kRunStampSize counts
    // after the prefix.
    std::snprintf(stamp, sizeof stamp, "%04d%02u%02uT%02d%02d%02d.%09uZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<unsigned>(nanoseconds % 1000000000u));
    std::string name = std::string(kBackupRunPrefix) + stamp;
    if (attempt > 1) {
        name += "-" + std::to_string(attempt);
    }
    return name;
}

bool IsBackupRunName(std::string_view name) {
    // The length is tested first, so the fixed positions read below lie inside the name.
    if (name.size() < kRunStampSize || !name.starts_with(kBackupRunPrefix) || RunAttempt(name) == 0) {
        return false;
    }
    const std::string_view stamp = name.substr(sizeof kBackupRunPrefix - 1, 26);
    return AllDigits(stamp.substr(0, 8)) && stamp[8] == 'T' && AllDigits(stamp.substr(9, 6)) && stamp[15] == '.' &&
           AllDigits(stamp.substr(16, 9)) && stamp[25] == 'Z';
}

// A strict order, as the sorts need: two empty names, or a name and itself, give false.
bool RunKeptEarlier(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) {
        return a.empty() && !b.empty();
    }
    const int stamps = a.substr(0, kRunStampSize).compare(b.substr(0, kRunStampSize));
    // With equal stamps the suffixes are compared as numbers: "-9" comes before "-10", which a
    // text comparison would turn round.
    return stamps != 0 ? stamps < 0 : RunAttempt(a) < RunAttempt(b);
}

// Sorts by installed path and then by age, so the first entry of each group is the oldest copy. A
// font kept by DIR's own record and by two runs gives one KeptFont, with the record's entry as
// original and 3 copies.
std::vector<KeptFont> OriginalCopies(const std::vector<BackupEntry>& entries) {
    std::vector<const BackupEntry*> order;
    order.reserve(entries.size());
    for (const BackupEntry& entry : entries) {
        order.push_back(&entry);
    }
    std::stable_sort(order.begin(), order.end(), [](const BackupEntry* a, const BackupEntry* b) {
        return a->installed != b->installed ? a->installed < b->installed : RunKeptEarlier(a->run, b->run);
    });
    std::vector<KeptFont> fonts;
    for (const BackupEntry* entry : order) {
        if (fonts.empty() || fonts.back().original.installed != entry->installed) {
            // Starts at 0 because the line after the if counts this first entry too.
            fonts.push_back({*entry, 0});
        }
        ++fonts.back().copies;
    }
    return fonts;
}

RecordRead ReadBackupRecord(platform::OpenFolder& folder, std::vector<BackupEntry>& entries,
                            platform::FileFailure& failure, std::vector<std::string>* leftOut) {
    // Cleared at the start and filled step by step, so a result other than Ok can leave some
    // entries here; only Ok means that the list is whole.
    entries.clear();
    bool recordPresent = false;
    bool entriesPresent = false;
    std::vector<std::string> runs;
    if (std::unique_ptr<platform::FolderListing> listing = folder.List()) {
        platform::FolderEntry item;
        while (listing->Next(item)) {
            recordPresent = recordPresent || item.name == kBackupRecordName;
            entriesPresent = entriesPresent || item.name == kBackupEntriesName;
            if (IsBackupRunName(item.name)) {
                runs.push_back(item.name);
            }
        }
    }
    if (!recordPresent && !entriesPresent && runs.empty()) {
        return RecordRead::Missing;
    }
    std::sort(runs.begin(), runs.end(), [](const std::string& a, const std::string& b) { return RunKeptEarlier(a, b); });
    // Read before the entry files, because ReadDirEntries replaces lines of this record and needs
    // them in place.
    if (recordPresent) {
        std::string text;
        const RecordRead read = ReadSmallFile(folder, kBackupRecordName, kBackupRecordMaxSize, text, failure);
        if (read != RecordRead::Ok) {
            return read;
        }
        std::optional<std::vector<BackupEntry>> parsed = ParseBackupRecord(text);
        if (!parsed) {
            return RecordRead::Damaged;
        }
        entries = std::move(*parsed);
    }
    try {
        if (entriesPresent) {
            const RecordRead read = ReadDirEntries(folder, entries, failure, leftOut);
            if (read != RecordRead::Ok) {
                return read;
            }
        }
        bool runRecorded = false;
        // Oldest run first, after the sort above, so the entries are added in order of age.
        for (const std::string& run : runs) {
            const RecordRead read = ReadRunEntries(folder, run, entries, runRecorded, failure, leftOut);
            if (read != RecordRead::Ok) {
                return read;
            }
        }
        if (!recordPresent && !entriesPresent && !runRecorded) {
            return RecordRead::Missing;  // only runs stopped before their first copy
        }
    } catch (const std::bad_alloc&) {
        failure = {platform::FileStep::ReadBackupRecord, "not enough memory"};
        return RecordRead::Unreadable;
    }
    return RecordRead::Ok;
}

}  // namespace kanafix::backup
