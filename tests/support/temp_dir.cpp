/*
 * Gives tests a temporary folder that is removed with its TempDir object, plus helpers to fill it,
 * read it and place symbolic links in it. Paths cross the interface as UTF-8 strings and are
 * converted by PathFromText and TextFromPath around each filesystem call. MakeLinkSet builds on
 * MakeFolder and returns nothing where links cannot be had.
 */
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace kanafix::testing {

std::filesystem::path PathFromText(const std::string& text) {
    // Going through u8string marks the text as UTF-8; from a plain string, Windows would decode it
    // with the active code page.
    return std::filesystem::path(std::u8string(text.begin(), text.end())).make_preferred();
}

std::string TextFromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

namespace {

std::filesystem::path FromText(const std::string& text) {
    return PathFromText(text);
}

std::string ToText(const std::filesystem::path& path) {
    return TextFromPath(path);
}

}  // namespace

TempDir::TempDir() {
    // TMPDIR, else /tmp on Linux; the user's temporary folder on Windows.
    std::error_code error;
    std::filesystem::path root = std::filesystem::temp_directory_path(error);
    if (error) {
        throw std::runtime_error("no temporary folder");
    }
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = root / ("kanafix-test-" + std::to_string(random()));
        // create_directory returns false for a folder that already exists, so a name in use leads
        // to another random number and the folder taken is a new one.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // A destructor must not throw, so errors are dropped. remove_all deletes symbolic links
    // themselves without following them, so the loop link from MakeLinkSet does no harm here.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::folder() const {
    return ToText(path_) + static_cast<char>(std::filesystem::path::preferred_separator);
}

std::string TempDir::Join(const std::string& relative) const {
    return ToText(path_ / FromText(relative));
}

std::string TempDir::Write(const std::string& relative, std::span<const uint8_t> bytes) const {
    std::filesystem::path target = path_ / FromText(relative);
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open as well as a failed write, since both leave the stream in a failed
    // state.
    if (!out) {
        throw std::runtime_error("cannot write " + ToText(target));
    }
    return ToText(target);
}

std::string TempDir::Write(const std::string& relative, const std::string& text) const {
    return Write(relative, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string TempDir::MakeFolder(const std::string& relative) const {
    std::filesystem::path target = path_ / FromText(relative);
    std::filesystem::create_directories(target);
    std::string text = ToText(target);
    const char separator = static_cast<char>(std::filesystem::path::preferred_separator);
    // An empty relative path already ends with a separator after the join, so the check avoids
    // doubling it.
    if (text.empty() || text.back() != separator) {
        text += separator;
    }
    return text;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(FromText(path), std::ios::binary);
    if (!in) {
        // A missing file gives the same result as an empty one.
        return {};
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FromText(folder))) {
        names.push_back(ToText(entry.path().filename()));
    }
    // The order of directory_iterator is unspecified; sorting lets tests compare the list
    // directly.
    std::sort(names.begin(), names.end());
    return names;
}

bool RunningUnderWine() {
#ifdef _WIN32
    // Wine's ntdll exports this function and the one in Windows does not.
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

namespace {

// The folder must end with a separator, as MakeFolder returns it, because names are appended
// directly.
LinkSet LinkSetIn(const std::string& folder) {
    const std::string sep(1, static_cast<char>(std::filesystem::path::preferred_separator));
    return {folder, folder + "real" + sep, folder + "folder-link", folder + "file-link.otf", folder + "loop"};
}

bool IsLink(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_symlink(FromText(path), error);
}

}  // namespace

// Link targets are relative to the folder holding the link, so "real" leads to its neighbour and
// "." makes loop lead back into its own folder. No file.otf is created here, so the file link
// dangles until a test writes one. The first error skips the remaining links.
std::optional<LinkSet> MakeLinkSet(const TempDir& dir, const std::string& name) {
    const LinkSet set = LinkSetIn(dir.MakeFolder(name));
    dir.MakeFolder(name + "/real");
    std::error_code error;
    std::filesystem::create_directory_symlink("real", FromText(set.folderLink), error);
    if (!error) {
        std::filesystem::create_symlink(FromText("real/file.otf").make_preferred(), FromText(set.fileLink), error);
    }
    if (!error) {
        std::filesystem::create_directory_symlink(".", FromText(set.loop), error);
    }
    // is_symlink looks at the link and not its target, so the dangling file link passes too.
    if (!error && IsLink(set.folderLink) && IsLink(set.fileLink) && IsLink(set.loop)) {
        return set;
    }
#ifdef _WIN32
    // Made by scripts/wine-run.sh from host links, which wine shows as
    // links in listings (and follows on opening).
    const std::string prepared = "C:\\kanafix-links\\" + name + "\\";
    if (std::filesystem::is_directory(FromText(prepared + "real"), error)) {
        const LinkSet set = LinkSetIn(prepared);
        // The prepared folder outlives a single run, so files left in it are removed while the
        // links around it stay.
        for (const auto& entry : std::filesystem::directory_iterator(FromText(set.real))) {
            std::filesystem::remove_all(entry.path(), error);
        }
        return set;
    }
#endif
    return std::nullopt;
}

}  // namespace kanafix::testing
