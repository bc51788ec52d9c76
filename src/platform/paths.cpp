#include "platform/paths.h"

namespace kanafix::platform {
namespace {

// Position of the last character that ends the folder part, or npos.
std::size_t FolderEnd(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsPathSeparator(path[i - 1])) {
            return i - 1;
        }
    }
#ifdef _WIN32
    // "C:name" lies in drive C's current folder.
    if (path.size() >= 2 && path[1] == ':') {
        return 1;
    }
#endif
    return std::string_view::npos;
}

}  // namespace

bool IsPathSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

std::string JoinPath(std::string_view folder, std::string_view relative) {
    if (folder.empty()) {
        return std::string(relative);
    }
    while (folder.size() > 1 && IsPathSeparator(folder.back())) {
        folder.remove_suffix(1);
    }
    while (!relative.empty() && IsPathSeparator(relative.front())) {
        relative.remove_prefix(1);
    }
    std::string path(folder);
    if (!IsPathSeparator(path.back())) {
        path += kPathSeparator;
    }
    path += relative;
    return path;
}

std::string WithTrailingSeparator(std::string folder) {
    if (!folder.empty() && !IsPathSeparator(folder.back())) {
        folder += kPathSeparator;
    }
    return folder;
}

std::string FileNameOf(std::string_view path) {
    const std::size_t end = FolderEnd(path);
    return std::string(end == std::string_view::npos ? path : path.substr(end + 1));
}

std::string FolderOf(std::string_view path) {
    const std::size_t end = FolderEnd(path);
    return end == std::string_view::npos ? std::string() : std::string(path.substr(0, end + 1));
}

std::string ExtensionOf(std::string_view path) {
    const std::string name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

std::string StemOf(std::string_view path) {
    const std::string name = FileNameOf(path);
    return name.substr(0, name.size() - ExtensionOf(name).size());
}

}  // namespace kanafix::platform
