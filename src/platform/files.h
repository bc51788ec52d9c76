// File services: whole files by path, folders listed and held open, paths
// resolved, and the unnamed check file of a dry run. Tests run them for real
// in temporary folders.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_types.h"
#include "platform/open_folder.h"

namespace kanafix::platform {

class FileServices {
public:
    virtual ~FileServices() = default;

    // Reads a whole regular file. A file larger than maxSize gives TooLarge.
    // Never blocks on a FIFO or device: only regular files are read.
    virtual FileStatus ReadWholeFile(const std::string& path, std::vector<uint8_t>& out,
                                     uint64_t maxSize = 0x7FFFFFFF) = 0;
    // Reads the start of a regular file: its size into `size` and its first
    // min(size, out.size()) bytes into `out`. A file larger than maxSize
    // gives TooLarge and is not read. On failure `failure` says why.
    virtual FileStatus ReadFileStart(const std::string& path, std::span<uint8_t> out, uint64_t maxSize,
                                     uint64_t& size, FileFailure& failure) = 0;
    // Creates a new file exclusively (never through a symbolic link, mode 0600)
    // and writes all bytes to it. Exists when the name is taken.
    virtual FileStatus CreateNewFile(const std::string& path, std::span<const uint8_t> bytes) = 0;
    // Writes `bytes` to `path` atomically (sibling file + rename); creates the
    // file when it does not exist. Never writes through a symbolic link.
    virtual FileStatus WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) = 0;
    // Reads back the access and modification times (tests and reports).
    virtual bool GetFileTimes(const std::string& path, FileTime& access, FileTime& modification) = 0;
    // Deletes a file; a missing file is no error.
    virtual bool DeleteFile(const std::string& path) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // What `path` names, looked at without opening it: through a link at its
    // end when `followLinks`, else the link itself. nullopt when the system
    // could not tell (missing, no right), with `failure` saying why.
    virtual std::optional<EntryType> LookAt(const std::string& path, bool followLinks, FileFailure& failure) = 0;

    // Starts a listing of `folder` (with or without trailing '/'); null when
    // the folder cannot be listed, with `failure` filled when given.
    virtual std::unique_ptr<FolderListing> ListFolder(const std::string& folder, FileFailure* failure = nullptr) = 0;
    // Device of the file system `folder` lies on; nullopt when it cannot be read.
    virtual std::optional<uint64_t> FolderDevice(const std::string& folder) = 0;
    // Opens `folder` (absolute, with or without trailing separator) from the
    // root one component at a time, following no symbolic link anywhere.
    // Null when any component is missing, a link or no folder.
    virtual std::unique_ptr<OpenFolder> OpenFolderNoLinks(const std::string& folder,
                                                          FileFailure* failure = nullptr) = 0;
    // The absolute path of `path` with every link resolved (the user's own
    // choice of a folder on the command line); nullopt when it does not exist.
    virtual std::optional<std::string> ResolvePath(const std::string& path) = 0;
    // Writes `bytes` to a file without a name in `folder`, flushes it, reads
    // it back into `check` and lets the file vanish. Ok when every step
    // succeeded and the check passed.
    virtual FileStatus WriteUnnamedTemporaryFile(const std::string& folder,
                                                 std::span<const uint8_t> bytes,
                                                 ReadBackCheck& check, FileFailure& failure) = 0;
    // True when a file or folder with `attributes` belongs to the user this
    // program runs as and no one else may change it: not writable by its
    // group or others. Windows keeps rights in access lists, which are not
    // read here: there every file passes.
    virtual bool OnlyThisUserMayChange(const FileAttributes& attributes) {
        (void)attributes;
        return true;
    }
};

// The file services in force.
FileServices& Files();

}  // namespace kanafix::platform
