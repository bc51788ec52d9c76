#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace kanafix::testing {

std::filesystem::path PathFromText(const std::string& text) {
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
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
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
    if (text.empty() || text.back() != separator) {
        text += separator;
    }
    return text;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(FromText(path), std::ios::binary);
    if (!in) {
        return {};
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kanafix::testing
