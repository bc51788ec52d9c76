// Small helpers shared by the POSIX file services.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kanafix::platform::posix_io {

// Writes every byte, retrying short writes and interruptions.
bool WriteAll(int fd, std::span<const uint8_t> bytes);

// Reads exactly out.size() bytes; false on an error or an early end of file.
bool ReadExactly(int fd, std::span<uint8_t> out);

// Reads a file of unknown size (such as those under /proc) to its end.
bool ReadStream(const std::string& path, std::string& out);

// The folder part of a path, without trailing '/': "." for a bare name, "/"
// for a name directly in the root.
std::string FolderOf(const std::string& path);

}  // namespace kanafix::platform::posix_io
