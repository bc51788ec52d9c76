// Small helpers shared by the POSIX file services.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

struct stat;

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

// A file name nobody can guess in advance: ".kanafix-<16 hex digits>.tmp"
// from the system's random source.
std::string RandomHiddenName();

// Owner, group, mode and times (whole seconds) of a file the system described.
FileAttributes AttributesOf(const struct stat& st);

// The portable kind of the errno value `error` (None for 0).
FileError FileErrorOf(int error);

// Records `step`, the kind and the text of `error` (an errno value) in `failure`, if
// given; returns false for use in `return Fail(...)`.
bool Fail(FileFailure* failure, FileStep step, int error);

// A listing of the open folder `folderFd` from its start (through a
// descriptor of its own; the caller keeps `folderFd`). Null when it cannot
// be listed, with `failure` filled when given.
std::unique_ptr<FolderListing> ListOpenFolder(int folderFd, FileFailure* failure = nullptr);

// A listing read through `folderFd` itself, from where its position is (the
// start for a folder just opened, the end once listed). The listing
// borrows the descriptor: it must end before the descriptor is closed.
// Sub-folders are looked at for their device only when `devices` wants it.
std::unique_ptr<FolderListing> ListOwnDescriptor(int folderFd, SubfolderDevices devices);

}  // namespace kanafix::platform::posix_io
