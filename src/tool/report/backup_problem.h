// How the tool words a backup folder's record that cannot be used.
#pragma once

#include <string>

#include "backup/backup_record.h"
#include "platform/platform.h"
#include "tool/console.h"

namespace kanafix::tool {

// Why the record in the existing backup folder `given` cannot take more
// entries (it is damaged, unreadable or may be changed by others), asked
// before a run starts; empty when it can, or when there is no folder or
// record yet.
std::string BackupRecordRefusal(const std::string& given, const Console& console);

// Why a folder's record cannot be read, for the messages of revise and
// restore; empty for Ok.
std::string RecordProblem(backup::RecordRead read, const platform::FileFailure& failure, const Console& console);

}  // namespace kanafix::tool
