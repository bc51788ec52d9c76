#include "tool/report/file_problem.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "texts/file_steps.h"

namespace kanafix::tool {

std::string ErrorText(const Console& console, int error) {
    if (console.Japanese()) {
        switch (error) {
            case ENOENT:
                return console.Text(ToolText::ErrorNotFound);
            case EACCES:
            case EPERM:
                return console.Text(ToolText::ErrorAccessDenied);
            case EISDIR:
                return console.Text(ToolText::ErrorIsFolder);
            case ENOTDIR:
                return console.Text(ToolText::ErrorNotFolder);
            case ELOOP:
                return console.Text(ToolText::ErrorIsLink);
            case ENOSPC:
                return console.Text(ToolText::ErrorDiskFull);
            case EROFS:
                return console.Text(ToolText::ErrorReadOnlyFileSystem);
            case EIO:
                return console.Text(ToolText::ErrorInputOutput);
            default:
                break;
        }
    }
    return std::generic_category().message(error);
}

std::string ErrorText(const Console& console, platform::FileError error, const std::string& systemText) {
    if (console.Japanese() && error != platform::FileError::Other) {
        return texts::FileErrorText(error, texts::Language::Japanese);
    }
    return systemText.empty() ? texts::FileErrorText(error, console.language) : systemText;
}

std::string ErrorText(const Console& console, const platform::FileFailure& failure) {
    return ErrorText(console, failure.error, failure.reason);
}

std::string ReadProblem(const Console& console, const std::string& path) {
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(path, code);
    if (code) {
        return ErrorText(console, code.value());
    }
    if (std::filesystem::is_directory(status)) {
        return ErrorText(console, EISDIR);
    }
    if (!std::filesystem::is_regular_file(status)) {
        return console.Text(ToolText::NotRegularFile);
    }
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return ErrorText(console, errno != 0 ? errno : EACCES);
    }
    std::fclose(file);
    return console.Text(ToolText::NotReadWhole);
}

std::string WriteProblem(const Console& console, const std::string& path) {
    std::error_code code;
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const std::filesystem::file_status folderStatus = std::filesystem::status(folder, code);
    if (code) {
        return ErrorText(console, code.value());
    }
    if (!std::filesystem::is_directory(folderStatus)) {
        return ErrorText(console, ENOTDIR);
    }
    const std::filesystem::file_status status = std::filesystem::symlink_status(target, code);
    if (!code && std::filesystem::is_directory(status)) {
        return ErrorText(console, EISDIR);
    }
    if (!code && std::filesystem::is_symlink(status)) {
        return ErrorText(console, ELOOP);
    }
    return console.Text(ToolText::PermissionOrDiskFull);
}

}  // namespace kanafix::tool
