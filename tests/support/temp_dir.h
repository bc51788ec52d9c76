// A temporary folder for one test, removed with everything in it when the
// object goes away.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kanafix::testing {

// Paths as text are UTF-8 with the system's separators (std::filesystem would
// read and write a plain string in the ANSI code page on Windows).
std::filesystem::path PathFromText(const std::string& text);
std::string TextFromPath(const std::filesystem::path& path);

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as UTF-8 text, ending with the system's separator.
    std::string folder() const;
    // path() / relative, as UTF-8 text with the system's separators.
    std::string Join(const std::string& relative) const;

    // Writes a file (creating parent folders) and returns its full path.
    std::string Write(const std::string& relative, std::span<const uint8_t> bytes) const;
    std::string Write(const std::string& relative, const std::string& text) const;
    // Creates a folder (and its parents) and returns its path ending with a
    // separator.
    std::string MakeFolder(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace kanafix::testing
