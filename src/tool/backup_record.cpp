/*
 * Turns a list of backup entries into the text of a record and back, and reads that text from the
 * backup folder. Writing escapes control bytes and '%', so a tab or line feed inside a path cannot
 * pass for a separator; parsing therefore splits first and unescapes each piece afterwards.
 * Parsing is all or nothing: one bad line refuses the whole record. ReadBackupRecord checks the
 * record's presence, who may change it and its size before it reads the text.
 */
#include "tool/backup_record.h"

#include <charconv>
#include <utility>
#include <memory>
#include <new>

namespace kanafix::tool {
namespace {

// ParseBackupRecord compares this byte for byte, so changing it makes every record already written
// unreadable.
constexpr std::string_view kFirstLine = "kanafix backup record 1";
constexpr char kHex[] = "0123456789ABCDEF";

void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        // Where char is signed, byte 0xE3 would be negative without the cast: it would count as
        // below 0x20 and index kHex out of range. A tab comes out as %09.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '%') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
}

// Takes only the uppercase digits that kHex writes; -1 stands for anything else, lowercase
// included.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) {
            return std::nullopt;  // '%' needs two hex digits after it
        }
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "%25" gives 2 * 16 + 5 = 37, the '%' itself. The loop's ++i passes one of the three
        // bytes, i += 2 the others.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// The text has to be a number from end to end. from_chars stops at the first foreign character
// without an error, so `at == end` is what refuses "12x"; a value too large for Number comes back
// as an error.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base = 10) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value, base);
    return !text.empty() && error == std::errc() && at == end;
}

// Refuses names that would lead out of their folder or into another one. '/' is refused on every
// system because it separates the names in the record.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        if (platform::IsPathSeparator(c) || c == '/' || c == '\0') {
            return false;
        }
    }
    return true;
}

// Keeps empty parts, so n separators give n + 1 parts: "a//b" gives "a", "" and "b". ParseLine
// needs this for its field count and to refuse empty folder names. The parts point into the
// caller's text, which has to outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

// FormatBackupRecord sets the order of the seven fields; the two have to change together.
std::optional<BackupEntry> ParseLine(std::string_view line) {
    const std::vector<std::string_view> fields = Split(line, '\t');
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
    for (const std::string_view escaped : Split(fields[0], '/')) {
        std::optional<std::string> name = Unescaped(escaped);
        if (!name || !IsPlainName(*name)) {
            return std::nullopt;
        }
        entry.copy.push_back(std::move(*name));
    }
    entry.installed = *installed;
    // The mode is read in base 8, as it was written: "644" is 420 in decimal.
    if (!ParseNumber(fields[2], entry.folder.device) || !ParseNumber(fields[3], entry.folder.index) ||
        !ParseNumber(fields[4], entry.owner) || !ParseNumber(fields[5], entry.group) ||
        !ParseNumber(fields[6], entry.mode, 8) || entry.mode > 07777) {
        return std::nullopt;
    }
    return entry;
}

}  // namespace

std::string FormatBackupRecord(const std::vector<BackupEntry>& entries) {
    std::string text(kFirstLine);
    text += '\n';
    for (const BackupEntry& entry : entries) {
        std::string copy;
        for (const std::string& name : entry.copy) {
            copy += copy.empty() ? "" : "/";
            copy += name;
        }
        // '/' is not among the escaped bytes, so the joined path can still be split at it when it
        // is read.
        AppendEscaped(text, copy);
        text += '\t';
        AppendEscaped(text, entry.installed);
        // 07777 needs four digits. to_chars writes no terminating NUL, hence the string made from
        // its end pointer below.
        char mode[8];
        const auto end = std::to_chars(mode, mode + sizeof mode, entry.mode, 8).ptr;
        text += '\t' + std::to_string(entry.folder.device) + '\t' + std::to_string(entry.folder.index) + '\t' +
                std::to_string(entry.owner) + '\t' + std::to_string(entry.group) + '\t' +
                std::string(mode, end) + '\n';
    }
    return text;
}

std::optional<std::vector<BackupEntry>> ParseBackupRecord(std::string_view text) {
    // The size test has to come before the index, or a text of just the first line would be read
    // past its end. Asking for a final line feed catches a record cut off within its last line.
    if (!text.starts_with(kFirstLine) || text.size() == kFirstLine.size() || text[kFirstLine.size()] != '\n' ||
        !text.ends_with('\n')) {
        return std::nullopt;
    }
    text.remove_prefix(kFirstLine.size() + 1);
    std::vector<BackupEntry> entries;
    if (text.empty()) {
        return entries;  // no copy kept yet
    }
    // If it stayed, Split would add an empty last part, and ParseLine would refuse that for its
    // field count.
    text.remove_suffix(1);  // the last line's end
    for (const std::string_view line : Split(text, '\n')) {
        std::optional<BackupEntry> entry = ParseLine(line);
        if (!entry) {
            return std::nullopt;
        }
        entries.push_back(std::move(*entry));
    }
    return entries;
}

RecordRead ReadBackupRecord(platform::OpenFolder& folder, std::vector<BackupEntry>& entries,
                            platform::FileFailure& failure) {
    // Cleared first, so no entries from an earlier call remain when the result is not Ok.
    entries.clear();
    bool present = false;
    if (std::unique_ptr<platform::FolderListing> listing = folder.List()) {
        platform::FolderEntry item;
        while (!present && listing->Next(item)) {
            present = item.name == kBackupRecordName;
        }
    }
    if (!present) {
        return RecordRead::Missing;
    }
    std::unique_ptr<platform::ReadableFile> file;
    if (folder.OpenFile(kBackupRecordName, file, &failure) != platform::FileStatus::Ok) {
        return RecordRead::Unreadable;
    }
    // The attributes are taken from the opened file, the same one that is read below.
    if (!platform::Files().OnlyThisUserMayChange(file->Attributes())) {
        return RecordRead::Untrusted;
    }
    // Bounds the allocation below to 16 MiB, which also fits size_t.
    if (file->Size() > kBackupRecordMaxSize) {
        return RecordRead::Damaged;
    }
    std::string text;
    try {
        text.resize(static_cast<size_t>(file->Size()));
    } catch (const std::bad_alloc&) {
        failure = {"read the backup record", "not enough memory"};
        return RecordRead::Unreadable;
    }
    if (!file->ReadAt(0, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()))) {
        failure = {"read the backup record", "the file ended early or could not be read"};
        return RecordRead::Unreadable;
    }
    std::optional<std::vector<BackupEntry>> parsed = ParseBackupRecord(text);
    if (!parsed) {
        return RecordRead::Damaged;
    }
    entries = std::move(*parsed);
    return RecordRead::Ok;
}

}  // namespace kanafix::tool
