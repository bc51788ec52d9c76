/*
 * Turns the outcome of reading a backup folder's record into a message. RecordProblem words a
 * known outcome, and BackupRecordRefusal opens the folder, reads the record and passes the outcome
 * on.
 */
#include "tool/report/backup_problem.h"

#include <memory>
#include <vector>

#include "backup/backup_keeper.h"
#include "tool/report/file_problem.h"

namespace kanafix::tool {

using backup::BackupEntry;
using backup::OpenResolvedFolder;
using backup::ReadBackupRecord;
using backup::RecordRead;

std::string RecordProblem(RecordRead read, const platform::FileFailure& failure, const Console& console) {
    switch (read) {
        case RecordRead::Ok:
            return {};
        case RecordRead::Missing:
            return console.Text(ToolText::NoBackupRecord);
        case RecordRead::Untrusted:
            return console.Text(ToolText::BackupRecordWritableByOthers);
        case RecordRead::Damaged:
            return console.Text(ToolText::BackupRecordDamaged);
        case RecordRead::Unreadable:
            // Leaves the switch because this outcome alone adds the reason held in the failure.
            break;
    }
    const std::string reason = ErrorText(console, failure);
    // The brackets are left out when there is no reason to put in them.
    return console.Text(ToolText::BackupRecordUnreadable) + (reason.empty() ? std::string() : " (" + reason + ")");
}

std::string BackupRecordRefusal(const std::string& given, const Console& console) {
    if (!platform::Files().ResolvePath(given)) {
        return {};  // made when the first copy is kept
    }
    platform::FileFailure failure;
    const std::unique_ptr<platform::OpenFolder> folder = OpenResolvedFolder(given, failure);
    if (!folder) {
        return {};  // said by the check of the folder itself
    }
    std::vector<BackupEntry> entries;
    const RecordRead read = ReadBackupRecord(*folder, entries, failure);
    // Missing is no obstacle before a run, though RecordProblem has a message for it, so it is
    // filtered out here.
    return read == RecordRead::Missing ? std::string() : RecordProblem(read, failure, console);
}

}  // namespace kanafix::tool
