/*
 * Finds words for a failed file operation. ErrorText chooses between the system's text and the
 * program's own, while ReadProblem and WriteProblem look at the path again after the failure and
 * report the first obstacle they find, so their answer reflects the path as it is now.
 */
#include "tool/report/file_problem.h"

#include <cstdint>
#include <optional>

#include "platform/paths.h"
#include "platform/platform.h"
#include "texts/file_steps.h"

namespace kanafix::tool {

std::string ErrorText(const Console& console, platform::FileError error, const std::string& systemText) {
    if (error == platform::FileError::None) {
        return systemText;  // a reason of the service's own, not a system error
    }
    // Other names no particular cause, so even a Japanese reader gets the system's text for it
    // when there is one.
    if (console.Japanese() && error != platform::FileError::Other) {
        return texts::FileErrorText(error, texts::Language::Japanese);
    }
    return systemText.empty() ? texts::FileErrorText(error, console.language) : systemText;
}

std::string ErrorText(const Console& console, const platform::FileFailure& failure) {
    return ErrorText(console, failure.error, failure.ReasonIn(console.language));
}

std::string ReadProblem(const Console& console, const std::string& path) {
    platform::FileFailure failure;
    const std::optional<platform::EntryType> type = platform::Files().LookAt(path, true, failure);
    if (!type) {
        return ErrorText(console, failure);
    }
    if (*type == platform::EntryType::Folder) {
        return ErrorText(console, platform::FileError::IsFolder, {});
    }
    if (*type != platform::EntryType::File) {
        return console.Text(ToolText::NotRegularFile);
    }
    // A plain file that was not read: opening it tells why (no right, held).
    uint64_t size = 0;
    const platform::FileStatus opened =
        platform::Files().ReadFileStart(path, {}, UINT64_MAX, size, failure);
    // Both tests are needed: without an error kind there may be nothing to word, and the general
    // message below is used.
    if (opened != platform::FileStatus::Ok && failure.error != platform::FileError::None) {
        return ErrorText(console, failure);
    }
    return console.Text(ToolText::NotReadWhole);
}

std::string WriteProblem(const Console& console, const std::string& path) {
    // A bare name lies in the current folder.
    const std::string named = platform::FolderOf(path);
    // For a name such as out.otf, FolderOf gives an empty string, and the look goes to "."
    // instead.
    const std::string folder = named.empty() ? std::string(1, '.') : named;
    platform::FileFailure failure;
    const std::optional<platform::EntryType> folderType = platform::Files().LookAt(folder, true, failure);
    if (!folderType) {
        return ErrorText(console, failure);
    }
    if (*folderType != platform::EntryType::Folder) {
        return ErrorText(console, platform::FileError::NotFolder, {});
    }
    // The result may be empty when nothing has this name yet; an empty optional equals neither
    // type below, so the check falls through to the general message.
    const std::optional<platform::EntryType> type = platform::Files().LookAt(path, false, failure);
    if (type == platform::EntryType::Folder) {
        return ErrorText(console, platform::FileError::IsFolder, {});
    }
    if (type == platform::EntryType::Link) {
        return ErrorText(console, platform::FileError::IsLink, {});
    }
    return console.Text(ToolText::PermissionOrDiskFull);
}

}  // namespace kanafix::tool
