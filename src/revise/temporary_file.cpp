/*
 * Names, creates and deletes the temporary file of a revision. Make or At takes folder and time
 * once, so later names differ only in their random part. Remove acts only after a successful
 * Create.
 */
#include "revise/temporary_file.h"

namespace kanafix::revise {

using platform::FileStatus;
using platform::Sys;

std::string TemporaryFileName(const std::string& folder, int64_t time, int random) {
    // With folder "/tmp/", time 1700000000 and random 300 the name is /tmp/170000000045, since 300
    // % 255 is 45.
    return folder + std::to_string(time) + std::to_string(random % 255);
}

TemporaryFile TemporaryFile::Make() {
    TemporaryFile file;
    file.folder = Sys().TempFolder();
    file.time = Sys().CurrentTime();
    file.DrawNextName();
    return file;
}

TemporaryFile TemporaryFile::At(const std::string& path) {
    TemporaryFile file;
    const size_t slash = path.find_last_of('/');
    file.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    file.time = Sys().CurrentTime();
    file.path = path;
    return file;
}

void TemporaryFile::DrawNextName() {
    path = TemporaryFileName(folder, time, Sys().NextRandom());
}

FileStatus TemporaryFile::Create(std::span<const uint8_t> bytes) {
    FileStatus status = FileStatus::Exists;
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        // The first try uses the name already in `path`; any status but Exists ends the loop.
        if (attempt > 0) {
            DrawNextName();
        }
        status = Sys().CreateNewFile(path, bytes);
        if (status != FileStatus::Exists) {
            break;
        }
    }
    created = status == FileStatus::Ok;
    return status;
}

void TemporaryFile::Remove() {
    if (created) {
        Sys().DeleteFile(path);
        created = false;
    }
}

}  // namespace kanafix::revise
