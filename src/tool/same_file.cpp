/*
 * Asks the file system, and counts a failed check as not the same.
 */
#include "tool/same_file.h"

#include <filesystem>
#include <system_error>

namespace kanafix::tool {

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace kanafix::tool
