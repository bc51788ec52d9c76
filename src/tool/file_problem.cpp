/*
 * Finds words for a file that could not be read or written by examining its path afresh. Both
 * checks go from the specific causes to a general message, so they return some text even when
 * nothing wrong is found any more. System error numbers become text in one shared place, in
 * Japanese for the common ones.
 */
#include "tool/file_problem.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kanafix::tool {

std::string ErrorText(const Console& console, int error) {
    if (console.Japanese()) {
        switch (error) {
            case ENOENT:
                return "ファイルまたはフォルダがありません";
            case EACCES:
            case EPERM:
                return "アクセスが拒否されました";
            case EISDIR:
                return "フォルダです";
            case ENOTDIR:
                return "フォルダではありません";
            case ELOOP:
                return "シンボリックリンクです";
            case ENOSPC:
                return "ディスクに空きがありません";
            case EROFS:
                return "読み取り専用のファイルシステムです";
            case EIO:
                return "入出力エラーです";
            default:
                break;
        }
    }
    // English, and the numbers without a Japanese text above, use the standard library's message.
    return std::generic_category().message(error);
}

std::string ReadProblem(const Console& console, const std::string& path) {
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(path, code);
    if (code) {
        return ErrorText(console, code.value());
    }
    // A folder is not a regular file either, so it is tested first to get its more exact message.
    if (std::filesystem::is_directory(status)) {
        return ErrorText(console, EISDIR);
    }
    if (!std::filesystem::is_regular_file(status)) {
        return console.Text(ToolText::NotRegularFile);
    }
    // The C standard does not require fopen to set errno, so it is cleared first and a remaining 0
    // is reported as access denied.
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
    // A bare name such as "out.json" has no parent path and is looked for in the current folder.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const std::filesystem::file_status folderStatus = std::filesystem::status(folder, code);
    if (code) {
        return ErrorText(console, code.value());
    }
    if (!std::filesystem::is_directory(folderStatus)) {
        return ErrorText(console, ENOTDIR);
    }
    // Looks at the link itself instead of its target. An error here is no reason in itself, since
    // a file about to be written may not exist yet.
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
