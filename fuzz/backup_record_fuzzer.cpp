// The record of kept copies as restore reads it: any text is either refused
// whole or gives entries that are written back to the same text and read
// again to the same entries, and no copy name can leave its folder.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "tool/backup_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using kanafix::fuzz::Check;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto entries = kanafix::tool::ParseBackupRecord(text);
    if (!entries) {
        return 0;
    }
    for (const kanafix::tool::BackupEntry& entry : *entries) {
        Check(!entry.copy.empty() && !entry.installed.empty(), "an entry names a copy and a font");
        for (const std::string& name : entry.copy) {
            Check(name != "." && name != ".." && !name.empty() && name.find('/') == std::string::npos,
                  "a copy's names stay below the backup folder");
        }
        Check(entry.mode <= 07777, "a mode of permission bits only");
    }
    const std::string written = kanafix::tool::FormatBackupRecord(*entries);
    Check(kanafix::tool::ParseBackupRecord(written) == entries, "the record reads back the same");
    return 0;
}
