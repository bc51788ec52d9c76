// Where `revise --backup DIR` keeps its copies, in the tests' terms: one
// folder per run in DIR, each holding the copies at their fonts' paths and
// its own folder of entries.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kanafix::testing {

// The run folders in `backups`, oldest first (their names sort by the
// runs' start).
inline std::vector<std::string> RunFolders(const std::string& backups) {
    std::vector<std::string> runs;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(PathFromText(backups), error)) {
        if (item.is_directory() && item.path().filename().string().starts_with("kanafix-run-")) {
            runs.push_back(TextFromPath(item.path()));
        }
    }
    std::sort(runs.begin(), runs.end());
    return runs;
}

// The copy of `font` at its whole path below `folder` (a run's folder, or
// DIR for the copies earlier versions kept there); on Windows the drive
// letter becomes the first folder.
inline std::string CopyBelow(const std::string& folder, const std::string& font) {
#ifdef _WIN32
    return folder + "\\" + font.substr(0, 1) + font.substr(2) + ".kanafix-backup";
#else
    return folder + font + ".kanafix-backup";
#endif
}

// The copy of `font` that run `run` (0: the first) kept in `backups`; empty
// when there is no such run.
inline std::string BackupOf(const std::string& backups, const std::string& font, size_t run = 0) {
    const std::vector<std::string> runs = RunFolders(backups);
    return run < runs.size() ? CopyBelow(runs[run], font) : std::string();
}

}  // namespace kanafix::testing
