// The record of kept copies as restore reads it, in both its forms (the one
// file of an earlier version, and one entry file per copy): any text is
// either refused whole or gives entries that are written back and read
// again to the same entries, and no copy name can leave its folder.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "backup/backup_record.h"

namespace {

void CheckEntry(const kanafix::backup::BackupEntry& entry) {
    using kanafix::fuzz::Check;
    Check(!entry.copy.empty() && !entry.installed.empty(), "an entry names a copy and a font");
    for (const std::string& name : entry.copy) {
        Check(name != "." && name != ".." && !name.empty() && name.find('/') == std::string::npos,
              "a copy's names stay below the backup folder");
    }
    Check(entry.mode <= 07777, "a mode of permission bits only");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using kanafix::fuzz::Check;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto entries = kanafix::backup::ParseBackupRecord(text)) {
        for (const kanafix::backup::BackupEntry& entry : *entries) {
            CheckEntry(entry);
        }
        const std::string written = kanafix::backup::FormatBackupRecord(*entries);
        Check(kanafix::backup::ParseBackupRecord(written) == entries, "the record reads back the same");
    }
    if (const auto entry = kanafix::backup::ParseBackupEntry(text)) {
        CheckEntry(*entry);
        const std::string written = kanafix::backup::FormatBackupEntry(*entry);
        Check(kanafix::backup::ParseBackupEntry(written) == entry, "the entry reads back the same");
    }
    return 0;
}
